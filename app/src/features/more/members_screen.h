#pragma once
#include "core/api/providers.h"
#include "core/tone.h"
#include "ui/layout/app_screen.h"
#include <QPointer>

namespace qm {

namespace ui {
class LazyList;
}

// The organisation's members, read-only, with role and join date; members are invited on
// the web dashboard.
class MembersScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit MembersScreen(QWidget *parent = nullptr);

private:
    QPointer<ui::LazyList> m_list;
};

namespace more {
// The shown name: the name when present and non-empty, else the e-mail address.
QString memberName(const QJsonObject &member);
Tone memberRoleTone(const QString &role);
} // namespace more

} // namespace qm
