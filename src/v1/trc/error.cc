#include "v1/trc/error.h"

#include "generic/trc/basic_error_impl.h"

namespace generic::trc {

template class BasicError<v1::trc::Vocabulary>;
template struct BasicEvent<v1::trc::Vocabulary>;
template class BasicValue<v1::trc::Error>;

}  // namespace generic::trc
