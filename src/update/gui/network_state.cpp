/*
 * Asks the system whether it is offline, loading a reachability backend on first use and assuming
 * a connection whenever no backend can report.
 */
#include "update/gui/network_state.h"

#include <QNetworkInformation>

namespace quillav {

bool NetworkLooksConnected() {
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return true;
    }
    const QNetworkInformation* information = QNetworkInformation::instance();
    return !information ||
           information->reachability() != QNetworkInformation::Reachability::Disconnected;
}

}  // namespace quillav
