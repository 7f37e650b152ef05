#pragma once

#include <QString>

namespace quillav {

// Pictures of the whole window, fenster-<page>SUFFIX.png in `folder`: the welcome page over an
// empty store, then over a store with tasks of both kinds the task page, every settings tab,
// the execution page in the middle of a synchronisation run, the protocol page after it, the
// support page and the update page. The run goes to the FTP server named by
// QUILLAV_SCREENSHOT_FTP_PORT, _USER and _PASS on 127.0.0.1; without them the execution and
// its protocol are left out (with a word on stderr). False when a picture was not written.
bool SaveWindowPictures(const QString& folder, const QString& suffix);

}  // namespace quillav
