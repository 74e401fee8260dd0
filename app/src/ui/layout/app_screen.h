#pragma once
#include "ui/kit_widget.h"
#include "ui/language.h"
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

namespace qm::ui {

class AppText;
class IconButton;

// The frame of every page: an optional top bar (back or close button, title, refresh),
// then the children 16 px apart in a column that scrolls, with page insets and a width
// cap of 1264 when padded.
class AppScreen : public KitWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<Text> title = {};
        bool scroll = true;
        bool padded = true;
        bool centered = false;
        std::function<void()> onRefresh = {};
        bool modal = false;
        // What assistive technology calls the page where no top bar shows a title (a page
        // with a header of its own): a navigation leaves the keyboard on the frame, which a
        // reader announces by this name.
        std::optional<Text> name = {};
    };

    explicit AppScreen(Options options, const QList<QWidget *> &children = {}, QWidget *parent = nullptr);
    explicit AppScreen(const QList<QWidget *> &children = {}, QWidget *parent = nullptr);
    ~AppScreen() override;

    void addChild(QWidget *child);
    // A page whose content changes its kind (a form, then a confirmation) centres it or not.
    void setCentered(bool centered);
    void insertChild(int index, QWidget *child);
    // The widgets added to the column that are still there (QObject::children() is the
    // frame's own parts).
    QList<QWidget *> pageChildren() const;

    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *content() const { return m_column; }
    bool hasTopBar() const { return m_bar != nullptr; }
    QWidget *topBar() const { return m_bar; }
    bool showsLeadingButton() const;
    IconButton *leadingButton() const { return m_leading; }
    IconButton *refreshButton() const { return m_refresh; }
    AppText *titleText() const { return m_title; }

    // Looks at the navigator again (after the page was pushed or the stack changed).
    void refreshLeading();

    QAccessible::Role accessibleRole() const override { return QAccessible::Pane; }
    bool paintsSurface() const override { return true; }

    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool focusNextPrevChild(bool next) override;

private:
    void build();

    Options m_opt;
    QWidget *m_bar = nullptr;
    IconButton *m_leading = nullptr;
    IconButton *m_refresh = nullptr;
    AppText *m_title = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_items = nullptr;
    QSpacerItem *m_lead = nullptr;
    QList<QPointer<QWidget>> m_children;
};

} // namespace qm::ui
