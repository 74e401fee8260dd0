#pragma once
#include "core/tone.h"
#include "ui/kit_widget.h"
#include "ui/language.h"

namespace qm::ui {

// A pill label in a tone's colour.
class AppBadge : public KitWidget {
    Q_OBJECT
public:
    AppBadge(Text text, Tone tone, bool large = false, QWidget *parent = nullptr);

    AppBadge *setText(Text text);
    AppBadge *setTone(Tone tone);
    QString shownText() const { return m_shown; }
    Tone tone() const { return m_tone; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return m_shown; }

protected:
    void paintEvent(QPaintEvent *) override;
    void languageChanged() override;

private:
    QFont font() const;
    // The shown text's advance, measured once per text: rows ask for it on every layout pass.
    qreal advance() const;

    Text m_text;
    QString m_shown;
    mutable qreal m_advance = -1;
    Tone m_tone;
    bool m_large;
};

// A status dot, 8 px across, optionally with a glow in its colour.
class Dot : public KitWidget {
    Q_OBJECT
public:
    explicit Dot(Tone tone, bool glow = false, QWidget *parent = nullptr);
    Dot *setTone(Tone tone);
    Tone tone() const { return m_tone; }
    QSize sizeHint() const override { return {8, 8}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void themeChanged() override;

private:
    void updateGlow();
    Tone m_tone;
    bool m_glow;
    class GlowLayer *m_layer = nullptr;
};

} // namespace qm::ui
