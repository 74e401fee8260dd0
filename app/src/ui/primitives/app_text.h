#pragma once
#include "ui/color_ref.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include "ui/metrics.h"
#include "ui/text_box.h"
#include <optional>

namespace qm::ui {

// The text of the app. `mono` text shows in upper case and in cyan unless a colour is
// given; without `maxLines` the text wraps freely, with it the text is cut with an ellipsis.
class AppText : public KitWidget {
    Q_OBJECT
public:
    AppText(Text text, TextVariant variant, QWidget *parent = nullptr);

    AppText *setText(Text text);
    AppText *setWeight(std::optional<TextWeight> weight);
    AppText *setMuted(bool muted = true);
    AppText *setFaint(bool faint = true);
    AppText *setColor(ColorRef color);
    AppText *setAlign(Qt::Alignment align);
    AppText *setMaxLines(int lines); // 0: no limit
    AppText *setSize(std::optional<qreal> size);
    AppText *setLetterSpacing(std::optional<qreal> spacing);

    // The text as shown (upper case for mono).
    QString shownText() const { return m_box.text(); }
    TextVariant variant() const { return m_variant; }
    QColor shownColor() const;
    const TextBox &box() const { return m_box; }

    // The style of a variant, with the variant's weight and size unless given, in the
    // colour given or the theme's text colour (cyan for mono).
    static TextStyle styleOf(const QWidget *context, TextVariant variant, std::optional<TextWeight> weight = {},
                             std::optional<QColor> color = {}, std::optional<qreal> size = {});

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return shownText(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void themeChanged() override;
    void languageChanged() override;

private:
    void relayout();

    Text m_text;
    TextVariant m_variant;
    std::optional<TextWeight> m_weight;
    bool m_muted = false;
    bool m_faint = false;
    ColorRef m_color;
    Qt::Alignment m_align = Qt::AlignLeft;
    int m_maxLines = 0;
    std::optional<qreal> m_size;
    std::optional<qreal> m_letterSpacing;
    TextBox m_box;
};

// A muted caption line.
AppText *mutedCaption(Text text);

} // namespace qm::ui
