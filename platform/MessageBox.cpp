#include "platform/MessageBox.h"

#include "platform/ActivationReturn.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

QString g_title;
MessageService *g_service = nullptr;

class WidgetMessageService : public MessageService {
public:
    Answer show(const MessageRequest &r) override
    {
        const ActivationReturn giveBack;
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(r.title);
        box.setText(r.text);
        // The box offers them behind its own button, so the message itself stays as short as it is.
        if (!r.details.isEmpty())
            box.setDetailedText(r.details);
        switch (r.icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        }
        QList<QPair<QMessageBox::StandardButton, Answer>> buttons;
        switch (r.buttons) {
        case Buttons::Ok: buttons = {{QMessageBox::Ok, Answer::Ok}}; break;
        case Buttons::OkCancel: buttons = {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}}; break;
        case Buttons::YesNo: buttons = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}}; break;
        case Buttons::YesNoCancel:
            buttons = {
                {QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}, {QMessageBox::Cancel, Answer::Cancel}};
            break;
        case Buttons::RetryCancel:
            buttons = {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
            break;
        case Buttons::AbortRetryIgnore:
            buttons = {{QMessageBox::Abort, Answer::Abort},
                       {QMessageBox::Retry, Answer::Retry},
                       {QMessageBox::Ignore, Answer::Ignore}};
            break;
        }
        const Answer onEscape = escapeAnswer(r.buttons);
        for (int i = 0; i < buttons.size(); ++i) {
            QPushButton *b = box.addButton(buttons[i].first);
            if (i + 1 == r.defaultButton)
                box.setDefaultButton(b);
            // Set, not left to Qt's own rules, so that Escape always gives escapeAnswer.
            if (buttons[i].second == onEscape)
                box.setEscapeButton(b);
        }
        box.exec();
        const auto clicked = box.standardButton(box.clickedButton());
        for (const auto &b : buttons)
            if (b.first == clicked)
                return b.second;
        return onEscape;
    }
};

WidgetMessageService &widgetService()
{
    static WidgetMessageService s;
    return s;
}

} // namespace

MessageService::~MessageService() = default;

Answer escapeAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel: break;
    }
    return Answer::Cancel;
}

Answer msgBox(const QString &text, Buttons buttons, Icon icon, const QString &title, int defaultButton)
{
    MessageRequest r;
    r.text = text;
    r.buttons = buttons;
    r.icon = icon;
    r.title = title;
    r.defaultButton = defaultButton;
    return msgBox(std::move(r));
}

Answer msgBox(MessageRequest request)
{
    if (request.title.isEmpty())
        request.title = applicationTitle();
    MessageService *service = g_service ? g_service : &widgetService();
    return service->show(request);
}

MessageService *setMessageService(MessageService *service)
{
    MessageService *previous = g_service;
    g_service = service;
    return previous;
}

void setApplicationTitle(const QString &title)
{
    g_title = title;
    QCoreApplication::setApplicationName(title);
}

QString applicationTitle() { return g_title.isEmpty() ? QCoreApplication::applicationName() : g_title; }

void beep() { QApplication::beep(); }

} // namespace platform
