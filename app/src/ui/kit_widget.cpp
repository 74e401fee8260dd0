/*
 * Connects painted widgets to assistive technology and to the shared double-press, font, theme and
 * language handling. The first widget built registers one factory for the process; when Qt asks
 * for an interface, the factory uses the one the widget makes or a general one that answers from
 * the widget's virtual hooks. Painted parts get interfaces on first request, which the widget
 * keeps by id and deletes in its destructor. A part holds only a guarded pointer and an index, and
 * asks the widget afresh on each call.
 */
#include "ui/kit_widget.h"
#include "ui/fonts.h"
#include "ui/kit_accessible.h"
#include "ui/language.h"
#include "ui/press_gate.h"
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>

namespace qm::ui {

// The role passed here is only the one at creation; role() asks the widget each time, so a role
// that changes later is still reported correctly.
KitAccessible::KitAccessible(KitWidget *w) : QAccessibleWidget(w, w->accessibleRole()) {}

QAccessible::Role KitAccessible::role() const { return kitWidget()->accessibleRole(); }

QString KitAccessible::shownText() const
{
    // A name set by hand wins over the painted text. The Value of a static text skips this choice
    // and gives the painted text.
    if (!widget()->accessibleName().isEmpty())
        return widget()->accessibleName();
    return kitWidget()->accessibleText();
}

QString KitAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return shownText();
    if (t == QAccessible::Value && role() == QAccessible::StaticText)
        return kitWidget()->accessibleText();
    return QAccessibleWidget::text(t);
}

int KitAccessible::childCount() const { return QAccessibleWidget::childCount() + kitWidget()->accessiblePartCount(); }

QAccessibleInterface *KitAccessible::child(int index) const
{
    // Child widgets take the first indexes and painted parts follow: with 2 child widgets and 3
    // parts, index 3 is part 1. An index past the last part yields null from
    // accessiblePartInterface.
    const int own = QAccessibleWidget::childCount();
    return index < own ? QAccessibleWidget::child(index) : kitWidget()->accessiblePartInterface(index - own);
}

int KitAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const int own = QAccessibleWidget::childCount();
    // Comparing pointers works because a part's interface is registered once and the same one is
    // returned for its index. The offset must match the order used by child().
    for (int i = 0; i < kitWidget()->accessiblePartCount(); ++i)
        if (kitWidget()->accessiblePartInterface(i) == child)
            return own + i;
    return QAccessibleWidget::indexOfChild(child);
}

QAccessible::State KitAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // The hook runs after Qt's own flags are filled in, so a widget can add to them or override
    // them.
    kitWidget()->addAccessibleState(s);
    // A text that shows nothing is nothing to read.
    if (role() == QAccessible::StaticText && shownText().trimmed().isEmpty())
        s.invisible = true;
    return s;
}

void *KitAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface && role() == QAccessible::StaticText)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString KitAccessible::text(int startOffset, int endOffset) const
{
    const QString all = shownText();
    // Out-of-range offsets are clamped and a negative end means the end of the text. For 5
    // characters, (2, -1) gives characters 2 to 4, and (7, 9) gives an empty string.
    const int from = std::clamp(startOffset, 0, int(all.size()));
    const int to = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, from, int(all.size()));
    return all.mid(from, to - from);
}

QString KitAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

QStringList KitAccessible::actionNames() const
{
    if (kitWidget()->accessiblePressable() && widget()->isEnabled())
        return {pressAction()};
    return QAccessibleWidget::actionNames();
}

void KitAccessible::doAction(const QString &name)
{
    // The conditions of actionNames() are checked again, since the widget may have been disabled
    // after the client read the list.
    if (name == pressAction() && kitWidget()->accessiblePressable() && widget()->isEnabled()) {
        kitWidget()->accessiblePress();
        return;
    }
    QAccessibleWidget::doAction(name);
}

namespace {

// One painted part of a kit widget as assistive technology sees it.
class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PartAccessible(KitWidget *owner, int index) : m_owner(owner), m_index(index) {}

    // Checked against the current count, so a part whose widget now shows fewer parts turns
    // invalid while its interface stays registered.
    bool isValid() const override { return m_owner && m_index < m_owner->accessiblePartCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_owner ? QAccessible::queryAccessibleInterface(m_owner) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const KitWidget::AccessiblePart part = m_owner->accessiblePart(m_index);
        if (t == QAccessible::Name)
            return part.name;
        if (t == QAccessible::Description)
            return part.description;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    // A part carries no geometry of its own, so it reports the whole widget's rectangle in screen
    // coordinates.
    QRect rect() const override { return m_owner ? QRect(m_owner->mapToGlobal(QPoint()), m_owner->size()) : QRect(); }
    QAccessible::Role role() const override { return isValid() ? m_owner->accessiblePart(m_index).role : QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        const KitWidget::AccessiblePart part = m_owner->accessiblePart(m_index);
        s.focusable = true;
        s.focused = part.focused;
        s.selectable = part.role != QAccessible::Link;
        s.selected = part.selected;
        s.linked = part.role == QAccessible::Link;
        s.invisible = !m_owner->isVisible();
        s.disabled = !m_owner->isEnabled();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Queued: pressing may rebuild the owner's row and delete the owner.
        if (isValid() && name == pressAction())
            QMetaObject::invokeMethod(
                m_owner,
                [owner = m_owner, i = m_index] {
                    // Both checks are repeated when the queued call runs: by then the widget may
                    // be gone or have fewer parts.
                    if (owner && i < owner->accessiblePartCount())
                        owner->pressAccessiblePart(i);
                },
                Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<KitWidget> m_owner;
    int m_index;
};

QAccessibleInterface *kitFactory(const QString &, QObject *object)
{
    if (auto *w = qobject_cast<KitWidget *>(object)) {
        if (QAccessibleInterface *own = w->createAccessible())
            return own;
        return new KitAccessible(w);
    }
    // Null for other objects lets Qt go on to the remaining factories.
    return nullptr;
}

} // namespace

void installKitAccessibility()
{
    // The static initialiser runs once, so later widgets do not install the factory again.
    static const bool once = [] {
        QAccessible::installFactory(&kitFactory);
        return true;
    }();
    Q_UNUSED(once);
}

KitWidget::KitWidget(QWidget *parent) : QWidget(parent)
{
    installKitAccessibility();
    press_gate::install();
    fonts::load();
}

bool KitWidget::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Swallowed before QWidget::event, so keyPressEvent does not run, and accepted so the key
        // does not go on to the parent.
        if (press_gate::isPressKey(key) && press_gate::isRestOfDoublePress(key)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Qt's default makes the second click a press; here it is the rest of the first one, and
// it goes no further up either.
void KitWidget::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }

KitWidget::~KitWidget()
{
    // Interfaces registered by hand must be deleted by id. The derived class is already destroyed
    // here, so virtual hooks would answer with this class's defaults.
    for (QAccessible::Id id : std::as_const(m_partIds))
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *KitWidget::accessiblePartInterface(int index)
{
    if (index < 0 || index >= accessiblePartCount())
        return nullptr;
    // Fills every gap up to the index, so that a position in m_partIds is the part index: asking
    // for part 2 first registers 0, 1 and 2. The list does not shrink when the count falls; the
    // old entries serve again if it grows.
    while (m_partIds.size() <= index)
        m_partIds.append(QAccessible::registerAccessibleInterface(new PartAccessible(this, int(m_partIds.size()))));
    return QAccessible::accessibleInterface(m_partIds[index]);
}

void KitWidget::notifyAccessibleText()
{
    // The signal goes out even when no assistive client is active; only the accessibility event is
    // skipped.
    Q_EMIT accessibleTextChanged();
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent ev(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&ev);
}

void KitWidget::notifyAccessibleState(QAccessible::State changed)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleStateChangeEvent ev(this, changed);
    QAccessible::updateAccessibility(&ev);
}

void KitWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        themeChanged();
    } else if (event->type() == QEvent::LanguageChange) {
        languageChanged();
        // New texts may need a different size, so the layout is asked to measure again before the
        // repaint.
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace qm::ui
