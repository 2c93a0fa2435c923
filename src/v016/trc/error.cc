#include "v016/trc/error.h"

#include "v1/trc/basic_error_impl.h"

namespace v1::trc {

template class BasicError<v016::trc::Vocabulary>;
template struct BasicEvent<v016::trc::Vocabulary>;
template class BasicValue<v016::trc::Error>;

}  // namespace v1::trc
