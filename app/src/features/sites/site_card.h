#pragma once
#include "ui/primitives/glass_card.h"
#include <QJsonObject>

namespace qm::sites {

// One site of the site list: score ring, name, domain and its urgent issues, then the
// monitor state, the connected sources and the last crawl. A tap opens the site's page.
class SiteCard : public ui::GlassCard {
    Q_OBJECT
public:
    explicit SiteCard(QJsonObject site, QWidget *parent = nullptr);
    const QJsonObject &site() const { return m_site; }

private:
    QJsonObject m_site;
};

// A small label for a data source: cyan while connected, faint otherwise.
class SourceChip : public ui::KitWidget {
    Q_OBJECT
public:
    SourceChip(QString label, bool connected, QWidget *parent = nullptr);
    bool isConnected() const { return m_connected; }
    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return m_label; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont chipFont() const;
    QString m_label;
    bool m_connected;
};

} // namespace qm::sites
