// The shared key-format readers (DER, armour, OpenPGP packets and
// signatures, X.509 structure) under the names this library uses for them.
#pragma once

#include "generic/crypto/bytes.h"
#include "generic/crypto/error.h"
#include "generic/crypto/fingerprint.h"
#include "generic/crypto/key_error.h"

namespace generic::crypto::pgp::key {}
namespace generic::crypto::smime {}

namespace v1::crypto {
using namespace generic::crypto;
}
namespace v1::crypto::pgp {
using namespace generic::crypto::pgp;
}
namespace v1::crypto::pgp::key {
using namespace generic::crypto::pgp::key;
}
namespace v1::crypto::smime {
using namespace generic::crypto::smime;
}
