#pragma once
#include "core/api/models_site_data.h"
#include <QWidget>
#include <functional>

namespace qm::ui {
class AppBadge;
class AppText;
} // namespace qm::ui

namespace qm::screens {
class Tappable;
}

namespace qm::sites {

// One tracked keyword's row: its text (opens the history), volume, KD and AI badge, the
// position with its last move, and the delete icon for writers. The lazy list refills a
// row that scrolled away for another keyword built of the same parts.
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

    // Shows another keyword; false when that one's row has other parts (built anew then).
    bool refill(const Input &in);

private:
    static int shapeOf(const Input &in);
    void fill(const Input &in);

    int m_shape;
    QString m_path;
    std::function<void()> m_onDelete;
    ui::AppText *m_label;
    screens::Tappable *m_keyword;
    ui::AppText *m_volume = nullptr;
    ui::AppText *m_kd = nullptr;
    ui::AppBadge *m_ai = nullptr;
    ui::AppText *m_position;
    ui::AppText *m_change;
};

} // namespace qm::sites
