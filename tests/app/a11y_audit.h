/*
 * audit walks an accessibility tree and, for each visible kit widget with a size, compares two
 * sets of texts: what its painting emits, captured by rendering it into a TextRecorder, and what
 * its interface offers, gathered by readable. Both sides pass through squeeze, so spacing and
 * letter case make no difference. Nothing asserts here: faults come back as lines of text, each
 * ending in describe's account of the interface, and the caller decides what to do with them.
 */
#pragma once
// What a screen reader meets on the window, checked through Qt's accessibility
// interfaces: every control that acts has a name, no kit widget has a role that readers
// cannot name, and every text a kit widget paints can be read from its interface.
#include "ui/kit_widget.h"
#include <QAccessible>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QWidget>

namespace a11ytest {

// A paint device that keeps only the texts painted on it.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_size(size) {}
    QStringList texts() const { return m_engine.texts; }
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Millimetres at the 96 dpi reported below, in whole numbers: 960 px give 254 mm.
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // QPaintDevice divides this metric by the same scale, so the ratio comes out as 1.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claiming all features leaves QPainter no reason to emulate one through other calls, so
        // text arrives in drawTextItem as text.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        // QPainter only becomes active if this returns true.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawLines(const QLineF *, int) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            // Icons are glyphs of the icon font drawn by name: pictures, not text.
            if (!item.font().family().startsWith(QLatin1String("Material Icons")))
                texts << item.text();
        }
        Type type() const override { return QPaintEngine::User; }
        // One entry per text item, so a line painted in several runs gives several entries. The
        // list is never cleared, which is why paintedTexts uses a new recorder each time.
        QStringList texts;
    };
    QSize m_size;
    // Mutable because paintEngine() is const yet has to return an engine that can be written to.
    mutable Engine m_engine;
};

// The texts a widget paints itself (not its children).
inline QStringList paintedTexts(QWidget *w)
{
    TextRecorder rec(w->size());
    // The default flags include DrawChildren; empty flags leave children out, so their texts are
    // not charged to the parent.
    w->render(&rec, QPoint(), QRegion(), QWidget::RenderFlags());
    return rec.texts();
}

// Makes texts comparable: "  Save \n Changes " becomes "save changes".
inline QString squeeze(QString s)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return s.replace(space, QStringLiteral(" ")).trimmed().toCaseFolded();
}

// Everything assistive technology can read of an interface and its parts.
inline QString readable(QAccessibleInterface *a, int depth = 0)
{
    QString all;
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
        all += a->text(t) + QLatin1Char(' ');
    if (QAccessibleTextInterface *text = a->textInterface())
        all += text->text(0, text->characterCount()) + QLatin1Char(' ');
    // Only parts without a QObject are followed, down to two levels below the start. A child with
    // its own object is walked by audit as an interface in its own right.
    if (depth < 2)
        for (int i = 0; i < a->childCount(); ++i)
            if (QAccessibleInterface *c = a->child(i); c && !c->object())
                all += readable(c, depth + 1);
    return squeeze(all);
}

// Roles that need a name by themselves. ListItem is left out because audit asks for a name there
// only if the item can be pressed.
inline bool actsOnItsOwn(QAccessible::Role r)
{
    switch (r) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::MenuItem: return true;
    default: return false;
    }
}

inline QString describe(QAccessibleInterface *a)
{
    // The role is written in hexadecimal; a push button named "Save" without an object name reads:
    // 2b QPushButton# "Save".
    QString what = QString::number(int(a->role()), 16);
    if (QObject *o = a->object())
        what += QLatin1Char(' ') + QString::fromLatin1(o->metaObject()->className()) + QLatin1Char('#') + o->objectName();
    return what + QStringLiteral(" \"") + a->text(QAccessible::Name) + QLatin1Char('"');
}

// Walks the interface tree from `root` and returns one line per fault.
inline QStringList audit(QAccessibleInterface *root)
{
    QStringList faults;
    QSet<QAccessibleInterface *> seen;
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *a) {
        if (!a || !a->isValid() || seen.contains(a))
            return;
        // An interface reached twice is reported once, and a cycle in the tree cannot recurse
        // forever.
        seen.insert(a);
        const QAccessible::State st = a->state();
        // Leaves the whole subtree out, not just this interface.
        if (st.invisible)
            return;
        const QAccessible::Role role = a->role();
        const bool pressable =
            a->actionInterface() && a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction());
        const bool acts = actsOnItsOwn(role) || (pressable && role == QAccessible::ListItem);
        if (acts && a->text(QAccessible::Name).trimmed().isEmpty())
            faults << QStringLiteral("unnamed control: ") + describe(a);
        auto *kit = qobject_cast<qm::ui::KitWidget *>(a->object());
        if (kit && (role == QAccessible::NoRole || role == QAccessible::Indicator))
            faults << QStringLiteral("role readers cannot name: ") + describe(a);
        if (kit && kit->width() > 0 && kit->height() > 0) {
            const QString can = readable(a);
            for (const QString &painted : paintedTexts(kit)) {
                QString p = squeeze(painted);
                p.remove(QChar(0x2026)); // an elided end
                // Removing the ellipsis can leave a space behind: "Monthly …" becomes "monthly "
                // and has to be trimmed again. The test below is a substring match, so the
                // shortened "monthly rep" is found in "monthly report".
                p = p.trimmed();
                if (!p.isEmpty() && !can.contains(p))
                    faults << QStringLiteral("painted \"%1\" not readable: ").arg(painted) + describe(a);
            }
        }
        for (int i = 0; i < a->childCount(); ++i)
            walk(a->child(i));
    };
    walk(root);
    return faults;
}

} // namespace a11ytest
