#pragma once
#include "core/tone.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include <QFont>

class QPainter;

namespace qm::ui {

// What a badge shows and how it paints, apart from a widget: a view that paints badges
// among its other parts uses it as AppBadge does.
class BadgeFace {
public:
    BadgeFace(QString text = {}, Tone tone = Tone::neutral, bool large = false);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    Tone tone() const { return m_tone; }
    void setTone(Tone tone) { m_tone = tone; }

    QSize size() const;
    // The pill at `size` with (0, 0) at the painter's origin, in `context`'s theme.
    void paint(QPainter &p, QSize size, const QWidget *context) const;

private:
    QFont font() const;
    // The text's advance, measured once per text: rows ask for it on every layout pass.
    qreal advance() const;

    QString m_text;
    Tone m_tone;
    bool m_large;
    mutable qreal m_advance = -1;
};

// A pill label in a tone's colour.
class AppBadge : public KitWidget {
    Q_OBJECT
public:
    AppBadge(Text text, Tone tone, bool large = false, QWidget *parent = nullptr);

    AppBadge *setText(Text text);
    AppBadge *setTone(Tone tone);
    QString shownText() const { return m_face.text(); }
    Tone tone() const { return m_face.tone(); }

    QSize sizeHint() const override { return m_face.size(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return m_face.text(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void languageChanged() override;

private:
    Text m_text;
    BadgeFace m_face;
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
