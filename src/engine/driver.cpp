/*
 * Masks passwords in messages and turns connection capabilities and alias settings into the SQL
 * text and values that callers ask for.
 */
#include "engine/driver.h"

#include <QRegularExpression>

QString withoutSecret(QString message, const QString& secret) {
    // With no secret there is nothing to mask, so the message is returned as it came.
    if (secret.isEmpty())
        return message;
    // Secrets of four characters or more are masked wherever they appear, even inside longer
    // words.
    if (secret.size() >= 4)
        return message.replace(secret, QLatin1String("****"));
    // Shorter secrets are masked only as whole words, so a secret "ab" leaves "abc" alone.
    const QRegularExpression word(
        QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(secret)));
    return message.replace(word, QStringLiteral("****"));
}

QString DriverCapabilities::placeholder(int index) const {
    // Numbered style gives "$3" for index 3; positional style gives "?" whatever the index.
    if (placeholders == PlaceholderStyle::Numbered)
        return QLatin1Char('$') + QString::number(index);
    return QStringLiteral("?");
}

QString DriverCapabilities::quoteIdentifier(const QString& name) const {
    QString q = name;
    // Each quote character inside the name is doubled, so with '"' the name a"b becomes "a""b".
    q.replace(identifierQuote, QString(2, identifierQuote));
    return identifierQuote + q + identifierQuote;
}

QString ConnectSettings::key(const QString& name) const {
    // The first pair whose key matches the name exactly (case-sensitive) wins; a missing key and
    // an empty value both give an empty string.
    for (const auto& [k, v] : aliasKeys)
        if (k == name)
            return v;
    return {};
}
