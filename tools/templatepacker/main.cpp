// quendal-templatepacker: packs template sources into the package the program ships.
//
//   quendal-templatepacker [--form FORM.xml [--variant NAME]] OUTPUT FOLDER...
//
// Every file below the folders becomes an entry named by its path in its folder; a file
// of a later folder replaces one of the same name from an earlier folder (a shared
// skeleton first, then what is particular to one template). With --form, the form
// description is written as word/document.xml (see FormWriter.h).

#include "tools/templatepacker/FormWriter.h"
#include "tools/templatepacker/PackageWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

namespace {

int usage()
{
    QTextStream(stderr) << "usage: quendal-templatepacker [--form FORM.xml [--variant NAME]] OUTPUT FOLDER...\n";
    return 2;
}

int failure(const QString &text)
{
    QTextStream(stderr) << "quendal-templatepacker: " << text << '\n';
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString form;
    QString variant;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (args.isEmpty())
            return usage();
        if (option == u"--form")
            form = args.takeFirst();
        else if (option == u"--variant")
            variant = args.takeFirst();
        else
            return usage();
    }
    if (args.size() < 2 || (!variant.isEmpty() && form.isEmpty()))
        return usage();
    const QString output = args.takeFirst();

    templatepacker::PackageWriter package;
    for (const QString &folder : args)
        if (!package.addFolder(folder))
            return failure(package.errorString());
    if (!form.isEmpty()) {
        QFile file(form);
        if (!file.open(QIODevice::ReadOnly))
            return failure(QStringLiteral("%1: %2").arg(form, file.errorString()));
        templatepacker::FormWriter writer;
        const QByteArray document = writer.load(file.readAll()) ? writer.document(variant) : QByteArray();
        if (document.isEmpty())
            return failure(QStringLiteral("%1: %2").arg(form, writer.errorString()));
        package.setEntry(QStringLiteral("word/document.xml"), document);
    }
    if (!package.hasEntry(QStringLiteral("[Content_Types].xml")))
        return failure(QStringLiteral("no [Content_Types].xml in the sources"));
    if (!package.write(output))
        return failure(package.errorString());
    return 0;
}
