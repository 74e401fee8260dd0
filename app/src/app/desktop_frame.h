#pragma once
#include "app/sidebar_model.h"
#include "ui/kit_widget.h"
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <functional>

class QVBoxLayout;
class QHBoxLayout;
class QScrollArea;

namespace qm {

class OrgHeader;
class SideItem;
class UserRow;

// A page with the desktop sidebar of 240 px at its left: the organisation, the main
// pages with their counters, the sites with the open site's sections, growth and account
// pages, the update card and the signed-in user.
class DesktopFrame : public ui::KitWidget {
    Q_OBJECT
public:
    // `page` (may be null) fills the width right of the sidebar; the frame takes it.
    DesktopFrame(QString path, QWidget *page, QWidget *parent = nullptr);

    void setPath(const QString &path);
    const QString &path() const { return m_path; }
    void setPage(QWidget *page);
    QWidget *page() const { return m_page; }
    QWidget *sidebar() const { return m_sidebar; }

    QList<SideItem *> items() const;
    OrgHeader *orgHeader() const { return m_header; }
    UserRow *userRow() const { return m_user; }
    // The scrolling list of entries between the header and the update card.
    QScrollArea *listArea() const { return m_scroll; }

    // The self-update card below the list: filled in by the desktop part, built once per frame.
    using SlotFactory = std::function<QWidget *()>;
    static void setUpdateCardFactory(SlotFactory factory);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildList();
    void navigate(const desktop_frame::SideEntry &entry);
    // The list at the sidebar's last scroll position, the selected entry in view.
    void keepPlace();

    QString m_path;
    QPointer<QWidget> m_page;
    QHBoxLayout *m_row;
    QWidget *m_sidebar;
    OrgHeader *m_header;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    UserRow *m_user;
    QList<desktop_frame::SideEntry> m_entries;
    QJsonObject m_me;
    api::JsonRows m_sites;
    bool m_listReady = false;
    bool m_canWrite = false;
    // After a navigation, until the user scrolls: the list follows the sidebar's place
    // while it settles (rows arriving, the frame shown at its size).
    bool m_followPlace = true;
    bool m_placing = false;
};

} // namespace qm
