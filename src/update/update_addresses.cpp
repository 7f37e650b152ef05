/*
 * Reads the two update addresses from the product key and tests whether an address is HTTPS. Any
 * value that is absent or not a string keeps the built-in default.
 */
#include "update/update_addresses.h"

#include "platform/ascii_case.h"

namespace quillav {

UpdateAddresses LoadUpdateAddresses(SettingsStore& store) {
    UpdateAddresses addresses;
    if (const auto key = store.OpenKey(kProductKey)) {
        for (auto [name, address] : {std::pair{"UpdateFileURL", &addresses.updateFile},
                                     std::pair{"UpdateInstallerURL", &addresses.installer}}) {
            // A value of any other kind is skipped, so the default stays.
            if (key->KindOf(name) == ValueKind::String) {
                *address = key->ReadString(name);
            }
        }
    }
    return addresses;
}

bool IsHttpsAddress(std::string_view address) {
    constexpr std::string_view kScheme = "https://";
    return address.size() > kScheme.size() &&
           AsciiLowered(address.substr(0, kScheme.size())) == kScheme;
}

}  // namespace quillav
