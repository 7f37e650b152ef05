#pragma once

namespace quillav {

// False only when the system reports that it is offline; without a way to tell, true.
bool NetworkLooksConnected();

}  // namespace quillav
