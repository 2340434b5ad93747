#include "engine/driver.h"

#include <QRegularExpression>

QString withoutSecret(QString message, const QString& secret) {
    if (secret.isEmpty())
        return message;
    if (secret.size() >= 4)
        return message.replace(secret, QLatin1String("****"));
    const QRegularExpression word(
        QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(secret)));
    return message.replace(word, QStringLiteral("****"));
}
