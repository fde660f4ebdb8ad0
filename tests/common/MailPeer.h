#pragma once

// The mail peer: what a mail program receives, read back by Python's email package.

#include "Peers.h"

namespace peers {

// The message file as JSON: "to", "subject", "cc" and "bcc" (null when the message has none),
// "body" (the plain text), "files" ([name, base64 content] of each attachment) and "defects"
// (what the parser found wrong).
Result readMail(const QString &file);

} // namespace peers
