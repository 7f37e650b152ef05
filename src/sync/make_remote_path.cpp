#include "sync/make_remote_path.h"

#include <exception>

#include "remote/ftp_session.h"

namespace quillav {

bool MakeRemotePath(FtpSession& session, std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    try {
        std::string current = "/";
        std::size_t start = 0;
        while (start < path.size()) {
            const std::size_t end = path.find('/', start);
            if (end > start) {
                current.append(path, start, end - start);
                if (!session.EnterFolder(current + '/')) {
                    session.Client().MakeDir(current);
                    if (!session.EnterFolder(current + '/')) {
                        return false;
                    }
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
