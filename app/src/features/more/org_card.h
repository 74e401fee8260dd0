#pragma once
#include "ui/primitives/app_badge.h"
#include "ui/primitives/glass_card.h"
#include "ui/text_box.h"
#include <QJsonObject>
#include <functional>

namespace qm::more {

// One organisation of the switcher: its letter, name, role, plan and mark. A card is
// refilled in place for another organisation or mark, so a press held on it survives a
// refresh of the list (a card built anew under the pointer would drop it). The card paints
// its parts itself: a list shows a screenful of them at once, and a widget per part costs
// more to build, show and lay out than the card's own painting. Assistive technology reads
// its texts as the card's name, the current one as checked, a running switch as busy.
class OrgCard : public ui::GlassCard {
    Q_OBJECT
public:
    enum class Mark { none, current, switching };
    struct In {
        QJsonObject org;
        bool isCurrent = false;
        Mark mark = Mark::none;
    };

    explicit OrgCard(std::function<void(const QString &id)> onPick, QWidget *parent = nullptr);
    void refill(const In &in);
    const QString &orgId() const { return m_id; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return laid(width).height; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QString accessibleText() const override;
    void addAccessibleState(QAccessible::State &s) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void languageChanged() override;

private:
    // Where the parts go at one width, as a row of tile, texts, plan and mark would place
    // them: the texts take what the others leave, each part centred in the row's height.
    struct Laid {
        int width = -1;
        int height = 0;
        QRect tile;
        QRect name;
        QRect role;
        QRect plan;
        QRect mark;
    };
    const Laid &laid(int width) const;
    void setTexts(const QString &name, const QString &role);
    void changed();

    std::function<void(const QString &)> m_onPick;
    QString m_id;
    QString m_letter;
    ui::TextStyle m_nameStyle;
    ui::TextStyle m_roleStyle;
    ui::TextBox m_name;
    ui::TextBox m_role;
    QString m_roleCode;
    ui::BadgeFace m_plan;
    Mark m_mark = Mark::none;
    bool m_current = false;
    mutable Laid m_laid;
};

} // namespace qm::more
