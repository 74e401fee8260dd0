#include "ui/kit_widget.h"
#include "ui/fonts.h"
#include "ui/language.h"
#include <QAccessibleWidget>
#include <QEvent>

namespace qm::ui {

namespace {

class KitAccessible : public QAccessibleWidget {
public:
    explicit KitAccessible(KitWidget *w) : QAccessibleWidget(w, w->accessibleRole()) {}

    KitWidget *kitWidget() const { return static_cast<KitWidget *>(widget()); }

    QAccessible::Role role() const override { return kitWidget()->accessibleRole(); }

    QString text(QAccessible::Text t) const override
    {
        const QString own = kitWidget()->accessibleText();
        if (t == QAccessible::Name) {
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            return own;
        }
        if (t == QAccessible::Value && role() == QAccessible::StaticText)
            return own;
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        kitWidget()->addAccessibleState(s);
        return s;
    }

    QStringList actionNames() const override
    {
        if (kitWidget()->accessiblePressable() && widget()->isEnabled())
            return {pressAction()};
        return QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override
    {
        if (name == pressAction() && kitWidget()->accessiblePressable() && widget()->isEnabled()) {
            kitWidget()->accessiblePress();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface *kitFactory(const QString &, QObject *object)
{
    if (auto *w = qobject_cast<KitWidget *>(object)) {
        if (QAccessibleInterface *own = w->createAccessible())
            return own;
        return new KitAccessible(w);
    }
    return nullptr;
}

} // namespace

void installKitAccessibility()
{
    static const bool once = [] {
        QAccessible::installFactory(&kitFactory);
        return true;
    }();
    Q_UNUSED(once);
}

KitWidget::KitWidget(QWidget *parent) : QWidget(parent)
{
    installKitAccessibility();
    fonts::load();
}

void KitWidget::notifyAccessibleText()
{
    Q_EMIT accessibleTextChanged();
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent ev(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&ev);
}

void KitWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        themeChanged();
    } else if (event->type() == QEvent::LanguageChange) {
        languageChanged();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace qm::ui
