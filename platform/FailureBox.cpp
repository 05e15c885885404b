#include "platform/FailureBox.h"

#include "platform/Db.h"

namespace platform {

QString failureText(const std::exception &e)
{
    // Its message as the database gave it, not a round trip through bytes.
    if (const auto *dbError = dynamic_cast<const db::DbError *>(&e))
        return dbError->message();
    return QString::fromUtf8(e.what());
}

Answer showFailure(const std::exception &e, const QString &title, Icon icon, const QString &details)
{
    MessageRequest request;
    request.text = failureText(e);
    request.buttons = Buttons::Ok;
    request.icon = icon;
    request.title = title;
    request.details = details;
    return msgBox(std::move(request));
}

} // namespace platform
