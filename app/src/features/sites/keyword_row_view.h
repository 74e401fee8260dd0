#pragma once
#include "core/api/models_site_data.h"
#include <QWidget>
#include <functional>

namespace qm::ui {
class AppBadge;
class AppText;
class Tappable;
} // namespace qm::ui

namespace qm::sites {

// One tracked keyword's row: its text (opens the history), volume, KD and AI badge, the
// position with its last move, and the delete icon for writers. The lazy list refills a
// row that scrolled away for any other keyword.
class KeywordRowView : public QWidget {
    Q_OBJECT
public:
    struct Input {
        QString siteId;
        KeywordRow row;
        bool canWrite = false;
        std::function<void()> onDelete;
    };
    explicit KeywordRowView(const Input &in, QWidget *parent = nullptr);

    // Shows another keyword; false when that one's row has another delete button (built anew then).
    bool refill(const Input &in);
    // Which of the optional parts a keyword's row shows (rows of one value show the same).
    static int partsOf(const Input &in);

private:
    void fill(const Input &in);

    bool m_canDelete;
    QString m_path;
    std::function<void()> m_onDelete;
    ui::AppText *m_label;
    ui::Tappable *m_keyword;
    QWidget *m_meta;
    ui::AppText *m_volume;
    ui::AppText *m_kd;
    ui::AppBadge *m_ai;
    ui::AppText *m_position;
    ui::AppText *m_change;
};

} // namespace qm::sites
