#pragma once

#include <string>

namespace quillav {

class FtpSession;
struct RunContext;

// For the time of one run, after its log-in: a server found within the last week to lose
// commands sent together gets one command at a time from the start; when the run finds a
// server doing so, the event log says it once and the store remembers it for that server
// (host:port). Afterwards the session is as before, for the next run and another server.
class OneCommandRule {
  public:
    OneCommandRule(RunContext& context, FtpSession& session);
    ~OneCommandRule();
    OneCommandRule(const OneCommandRule&) = delete;
    OneCommandRule& operator=(const OneCommandRule&) = delete;

  private:
    void Notice() noexcept;

    RunContext& context_;
    FtpSession& session_;
    std::string server_;
};

}  // namespace quillav
