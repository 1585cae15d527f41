#pragma once
// Files handed to the mail program as attachments (mailed collections and
// slide-show movies). The mail program reads them at its own pace, after it
// was started, so they stay while this program runs and are removed when it
// ends.

#include <string>

// Removes `path` when the program ends (at exit, with the static objects).
void removeAtExit(const std::string& path);

// Starts the mail program ($QUORVEL_MAIL_PROGRAM, else "xdg-email") directly,
// so that no shell sees the path or the subject, with "--subject" `*subject`
// when given and "--attach" `path`; the process is reaped when it ends, and
// `path` is removed at exit either way. False when the program could not be
// started; `*program` then names it.
bool mailAttachment(const std::string& path, const std::string* subject, std::string* program);
