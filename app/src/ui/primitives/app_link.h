#pragma once
#include "ui/color_ref.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/metrics.h"
#include "ui/press_tracker.h"
#include "ui/text_box.h"
#include <functional>
#include <optional>

namespace qm::ui {

// How a link looks:
// - `text`: a word in a sentence, in the given colour, weight and size, underlined under
//   the pointer;
// - `web`: the open-in-new icon and the text in cyan (opens a dashboard page);
// - `action`: "Label →" in the accent colour (a section's header);
// - `caption`: a caption-size text in the primary colour at a row's trailing side.
enum class LinkVariant { text, web, action, caption };

// A text that acts: opens on a left click (pointing hand), Space or Enter; focusable, and
// read by assistive technology as a link named by its text.
class AppLink : public KitWidget {
    Q_OBJECT
public:
    struct Options {
        Text text = {};
        std::function<void()> onTap = {};
        LinkVariant variant = LinkVariant::text;
        ColorRef color = {}; // `text` only; unset: the primary colour
        TextWeight weight = TextWeight::semibold;
        qreal size = 14;
        QString webPath = {}; // `web`: the dashboard page opened without an onTap
    };
    explicit AppLink(Options options, QWidget *parent = nullptr);

    QString shownText() const { return m_options.text.str(); }
    // The dashboard address of a `web` link; empty for the others.
    QString url() const;
    LinkVariant variant() const { return m_options.variant; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::Link; }
    QString accessibleText() const override { return shownText(); }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void themeChanged() override;
    void languageChanged() override;

private:
    QFont linkFont() const;
    void layOutCaption();

    Options m_options;
    TextBox m_caption;
    bool m_hovered = false;
    PressTracker<> m_press;
};

// The dashboard link of a page: opens `path` of the dashboard in the browser; the label
// defaults to "common.openWeb".
AppLink *webLink(QString path, std::optional<Text> label = {});

} // namespace qm::ui
