#pragma once

#include <QTest>

#include "support/virtual_display.h"

namespace quillav::test {

// Whether the X server that main() started is there; when it is not, the running test
// function is skipped, saying why.
inline bool DisplayOrSkip(const VirtualDisplay& display) {
    if (display.Running()) {
        return true;
    }
    QTest::qSkip(display.Problem().c_str(), __FILE__, __LINE__);
    return false;
}

}  // namespace quillav::test
