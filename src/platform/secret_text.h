#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace quillav {

// Overwrites every byte of the string's buffer (all of its capacity, so also what an earlier,
// longer value left there) in a way the compiler cannot drop, then empties it. For the copies of
// a password the program owns, once they have served.
void WipeSecret(std::string& secret) noexcept;

// Wipes the strings it names when it goes, however the scope is left.
class WipedAtEnd {
  public:
    WipedAtEnd(std::initializer_list<std::string*> secrets) : secrets_(secrets) {}
    ~WipedAtEnd() {
        for (std::string* secret : secrets_) {
            WipeSecret(*secret);
        }
    }
    WipedAtEnd(const WipedAtEnd&) = delete;
    WipedAtEnd& operator=(const WipedAtEnd&) = delete;

  private:
    std::vector<std::string*> secrets_;
};

}  // namespace quillav
