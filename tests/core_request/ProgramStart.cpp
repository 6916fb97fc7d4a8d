// The program sets the crypto library up at its start, before anything else uses it. These
// tests start the same way, so that none of them depends on which test ran first.
#include "core/CertReqGenerator.h"

namespace {

[[maybe_unused]] const bool kCryptoSetUp = (CCertReqGenerator::InitOpenSsl(), true);

} // namespace
