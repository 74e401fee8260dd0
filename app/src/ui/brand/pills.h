#pragma once
#include "ui/kit_widget.h"
#include <QCoro/QCoroTask>
#include <QPointer>

namespace qm {
class LocaleController;
}

namespace qm::ui {

// The current language as "flag CODE ▾"; a tap opens the language sheet.
class LanguagePill : public KitWidget {
    Q_OBJECT
public:
    explicit LanguagePill(QWidget *parent = nullptr);
    QString shownText() const;
    QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override { return shownText(); }
    bool accessiblePressable() const override { return true; }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void languageChanged() override;
};

// The current organisation's name in a pill; with two or more organisations an arrow, and
// a tap opens "/org-switcher". Without a current organisation it takes no space.
class OrgPill : public KitWidget {
    Q_OBJECT
public:
    explicit OrgPill(QWidget *parent = nullptr);
    QString orgName() const;
    bool hasOrg() const;
    bool canSwitch() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleText() const override;
    bool accessiblePressable() const override { return canSwitch(); }
    void accessiblePress() override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    void sync();
};

namespace brand {
// Opens the language sheet; completes when it closes. A pick switches the language
// (through the controller the kit follows, see ui::followLocale) and, when signed in,
// sends PATCH "me" {"locale"} without waiting for it.
QCoro::Task<> showLanguageSheet(QWidget *context);
// Switches the language as the sheet does (also used by the sheet's rows).
QCoro::Task<> chooseLanguage(QString code);
} // namespace brand

} // namespace qm::ui
