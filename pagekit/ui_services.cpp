// The parts of UiServices common to every implementation: the message shortcuts and the
// conversion of the kit program's file filters into Qt's form.
#include "pagekit/ui_services.h"

#include <QStringList>

namespace ts8840::pagekit {

namespace {

// The "all files" pattern of the filter strings and Qt's form of it.
constexpr const char* kAllFilesPattern = "*.*";
constexpr const char* kQtAllFilesPattern = "*";

// Drops a trailing "(...)" group, and the blanks before it, from a filter description.
QString WithoutPatternGroup(const QString& description) {
    // "Text Files (*.txt)" gives "Text Files"; the check open > 0 keeps a description such as
    // "(*.txt)" whole rather than leaving nothing.
    QString text = description.trimmed();
    if (text.endsWith(QLatin1Char(')'))) {
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open > 0) {
            text = text.left(open).trimmed();
        }
    }
    return text;
}

// "*.a; *.*" gives "*.a *".
QString QtPatterns(const QString& patterns) {
    QStringList converted;
    for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        // SkipEmptyParts keeps a piece made only of blanks, which is empty only after trimming.
        if (trimmed.isEmpty()) {
            continue;
        }
        converted << (trimmed == QLatin1String(kAllFilesPattern) ? QString::fromLatin1(kQtAllFilesPattern)
                                                                 : trimmed);
    }
    return converted.join(QLatin1Char(' '));
}

}  // namespace

void UiServices::ShowError(QWidget* owner, const QString& text) {
    (void)Message(owner, QString::fromLatin1(kErrorCaption), text, link::MessageIcon::Stop,
                  MessageButtons::Ok);
}

void UiServices::ShowCompletion(QWidget* owner, const QString& caption, const QString& text) {
    (void)Message(owner, caption, text, link::MessageIcon::Information, MessageButtons::Ok);
}

void UiServices::ShowMessage(const std::string& caption, const std::string& text, link::MessageIcon icon) {
    (void)Message(nullptr, QString::fromStdString(caption), QString::fromStdString(text), icon,
                  MessageButtons::Ok);
}

QString QtFilterFromPlatform(std::string_view filter) {
    // The list ends at the first empty field ("||"); a missing end is tolerated.
    const QStringList fields =
        QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split(QLatin1Char('|'));
    QStringList entries;
    // Fields are taken two at a time and a trailing unpaired field is ignored: "A|*.a|B|*.b||"
    // gives the fields A, *.a, B, *.b and two empty ones, so the third pair ends the list.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QString& description = fields[i];
        const QString patterns = QtPatterns(fields[i + 1]);
        // An empty description or a pattern list that converts to nothing stops the list here,
        // even when more pairs follow.
        if (description.isEmpty() || patterns.isEmpty()) {
            break;
        }
        const QString name = WithoutPatternGroup(description);
        // A description made only of blanks leaves the patterns on their own, without a name.
        entries << (name.isEmpty() ? patterns : name + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

QString DefaultSuffix(const QString& defaultExtension) {
    // "*.txt" loses the '*' and then the '.', giving "txt"; ".txt" and "txt" give "txt" too.
    QString suffix = defaultExtension.trimmed();
    if (suffix.startsWith(QLatin1Char('*'))) {
        suffix.remove(0, 1);
    }
    if (suffix.startsWith(QLatin1Char('.'))) {
        suffix.remove(0, 1);
    }
    // "*.*" is left as "*" after the strip; any remaining wildcard means there is no single
    // suffix, so none is given.
    if (suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?'))) {
        return {};
    }
    return suffix;
}

}  // namespace ts8840::pagekit
