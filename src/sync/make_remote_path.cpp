/*
 * Creates a remote folder path level by level from the server root, entering each level and making
 * it only when entering fails. Any exception from the client during the walk gives false.
 */
#include "sync/make_remote_path.h"

#include <exception>

#include "remote/ftp_session.h"

namespace quillav {

bool MakeRemotePath(FtpSession& session, std::string path, bool* madeLast) {
    // The trailing "/" makes the last part end at a separator, so find never returns npos in the
    // loop.
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    try {
        std::string current = "/";
        std::size_t start = 0;
        while (start < path.size()) {
            const std::size_t end = path.find('/', start);
            // Empty parts from a leading "/" or a doubled "//" are skipped. For "/a/b/" only "a"
            // and "b" are visited, giving "/a" then "/a/b".
            if (end > start) {
                current.append(path, start, end - start);
                const bool missing = !session.EnterFolder(current + '/');
                if (missing) {
                    session.Client().MakeDir(current);  // raises unless made
                    // The level is entered again to confirm it now exists.
                    if (!session.EnterFolder(current + '/')) {
                        return false;
                    }
                }
                // Overwritten at each level, so it ends up telling only about the last one.
                if (madeLast != nullptr) {
                    *madeLast = missing;
                }
                current += '/';
            }
            start = end + 1;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace quillav
