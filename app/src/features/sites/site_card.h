#pragma once
#include "ui/primitives/glass_card.h"
#include <QJsonObject>

namespace qm::ui {
class AppBadge;
class AppText;
class Dot;
class ScoreRing;
} // namespace qm::ui

namespace qm::sites {

class SourceChip;

// One site of the site list: score ring, name, domain and its urgent issues, then the
// monitor state, the connected sources and the last crawl. A tap opens the site's page.
class SiteCard : public ui::GlassCard {
    Q_OBJECT
public:
    explicit SiteCard(QJsonObject site, QWidget *parent = nullptr);
    const QJsonObject &site() const { return m_site; }
    // Shows another site on the same widgets: the parts its data lacks are hidden, so the
    // card looks as one built for it.
    void setSite(QJsonObject site);
    // Which of the optional parts a site's card shows (cards of one value show the same).
    static int partsOf(const QJsonObject &site);

private:
    QJsonObject m_site;
    ui::ScoreRing *m_ring;
    ui::AppText *m_name;
    ui::AppText *m_domain;
    ui::AppBadge *m_critical;
    ui::AppBadge *m_serious;
    ui::AppBadge *m_clean;
    QWidget *m_status;
    ui::Dot *m_dot;
    ui::AppText *m_uptime;
    SourceChip *m_gsc;
    SourceChip *m_ga4;
    SourceChip *m_gbp;
    SourceChip *m_repo;
    ui::AppText *m_crawl;
};

// A small label for a data source: cyan while connected, faint otherwise.
class SourceChip : public ui::KitWidget {
    Q_OBJECT
public:
    SourceChip(QString label, bool connected, QWidget *parent = nullptr);
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected);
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
