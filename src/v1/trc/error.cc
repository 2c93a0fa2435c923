#include "v1/trc/error.h"

#include "v1/trc/basic_error_impl.h"

namespace v1::trc {

template class BasicError<Vocabulary>;
template struct BasicEvent<Vocabulary>;
template class BasicValue<Error>;

}  // namespace v1::trc
