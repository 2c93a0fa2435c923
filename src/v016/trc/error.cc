#include "v016/trc/error.h"

#include "generic/trc/basic_error_impl.h"

namespace generic::trc {

template class BasicError<v016::trc::Vocabulary>;
template struct BasicEvent<v016::trc::Vocabulary>;
template class BasicValue<v016::trc::Error>;

}  // namespace generic::trc
