#include "sign_in_form.h"
#include "demo_account.h"
#include <QDebug>

bool signInThroughTheForm(ProgramRun &run, ShownWindow &window)
{
    // The route comes before the page is on screen (the config gate shows it after): a click
    // on the route alone may land on what stood there before.
    if (!run.waitForLog(QStringLiteral("[router] /welcome"), 15000)
        || !run.waitForLog(QStringLiteral("[welcome] first frame on screen"), 15000)) {
        qWarning().noquote() << run.log();
        return false;
    }
    window.click({680, 730}); // "Giriş yap" on the welcome page
    if (!run.waitForLog(QStringLiteral("[router] /login"), 5000)) {
        qWarning().noquote() << run.log();
        return false;
    }
    window.click({680, 395}); // the e-mail field
    window.type(qmtest::kEmail);
    window.click({680, 487}); // the password field
    window.type(qmtest::kPassword);
    return xdotool({QStringLiteral("key"), QStringLiteral("Return")});
}
