#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillav {

// Cuts bytes that arrive in pieces into lines ended by LF, a CR before the LF dropped: the
// replies of the control connection and the lines of a listing. A line is refused as soon as it
// grows beyond the limit, so that a server cannot make the client hold one line without bound.
class FtpLineCutter {
  public:
    // what names the lines in the error ("reply", "listing").
    FtpLineCutter(std::size_t limit, std::string_view what) : limit_(limit), what_(what) {}

    // Takes bytes up to the end of the next line and removes them from bytes. True when the line
    // is complete (Line() holds it); false when bytes ran out first (Line() holds its start and
    // the next call goes on with it). Throws FtpProtocolError for a line beyond the limit.
    bool Cut(std::string_view& bytes);
    // The line, complete or in the making; the caller may move it out once it is complete.
    std::string& Line() { return line_; }
    void Clear();

  private:
    std::size_t limit_;
    std::string_view what_;
    std::string line_;
    bool complete_ = false;  // line_ is a complete line: the next Cut starts a new one
};

}  // namespace quillav
