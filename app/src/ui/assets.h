#pragma once
#include <QString>

namespace qm::ui::assets {

// A file of the asset folder: the running program's, or the folder set for tests.
QString path(const QString &relative);
void setRoot(const QString &dir);

} // namespace qm::ui::assets
