#pragma once
#include "core/api/providers.h"
#include "ui/layout/app_screen.h"

namespace qm {

// The business profile linked to one site: rating, review counts and the reviews with
// their replies; replies are written on the dashboard.
class LocalScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit LocalScreen(QString id, QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    static QWidget *buildBody(const providers::Map &local);
    static QWidget *buildReview(const QJsonObject &review);

private:
    QString m_id;
};

} // namespace qm
