/*
 * Feeds damaged, oversized and hostile zip bytes to a package and checks that opening fails with a
 * fitting message and leaves the earlier content in place. Most tests build a list of raw parts,
 * pack it, sometimes alter the packed bytes, and pass the result to a helper that opens it over a
 * good document. The messages are matched by fragments that tell damage, exceeded limits and
 * refused names apart. Neighbouring cases that must open show that the checks are not too strict.
 */
#include "formats/ooxml/Package.h"
#include "tests/formats/ooxml/OoxmlFixtures.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>
#include <zip.h>

using namespace ooxml;
using namespace fixtures;

namespace {

// A valid but empty list of content types, the least a package here needs in order to open. It
// also serves as well-formed XML of the wrong kind where relationships are expected.
const QByteArray kTypes = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
const QByteArray kRelsNamespace = "http://schemas.openxmlformats.org/package/2006/relationships";

// Opens bytes into a package that already holds the small document, so that a refusal
// can also be seen to leave the package as it was.
struct Attempt {
    bool opened;
    QString error;
    // Also true after a successful open, where the names are meant to change, so it has meaning
    // only for a refusal. It compares part names and not their data.
    bool unchanged;
};

Attempt attempt(const QByteArray &bytes, const PackageLimits &limits = {})
{
    Package package;
    // The good document is opened before the limits are set, so that tight limits apply to the
    // bytes under test and not to this preparation.
    EXPECT_TRUE(package.open(documentPackage()));
    const QStringList before = package.partNames();
    package.setLimits(limits);
    const bool opened = package.open(bytes);
    return {opened, package.errorString(), opened || package.partNames() == before};
}

// Overwrites the declared unpacked size of the named entry, in its local header and in
// the central directory alike, so that the zip stays consistent in its lie.
QByteArray withDeclaredSize(QByteArray zip, const QByteArray &name, quint32 size)
{
    // Both kinds of header hold the same fields at different distances from their signature, so
    // one loop can serve both. The name in the central directory starts at 46, for example,
    // against 30 in the local header.
    const struct {
        const char *signature;
        int nameLengthAt;
        int nameAt;
        int sizeAt;
    } headers[] = {{"PK\x03\x04", 26, 30, 22}, {"PK\x01\x02", 28, 46, 24}};
    for (const auto &h : headers) {
        for (qsizetype at = zip.indexOf(h.signature); at >= 0; at = zip.indexOf(h.signature, at + 4)) {
            // The length is stored low byte first, and the casts stop a byte above 0x7f from
            // turning negative. For "[Content_Types].xml" the bytes 19 and 0 give 19.
            const int nameLength = quint8(zip[at + h.nameLengthAt]) | quint8(zip[at + h.nameLengthAt + 1]) << 8;
            if (zip.mid(at + h.nameAt, nameLength) != name)
                continue;
            // Writes the size low byte first: 20001 is 0x4e21, stored as 21 4e 00 00. The packed
            // data and its checksum stay as they were, so the declared size is the one thing that
            // disagrees.
            for (int k = 0; k < 4; ++k)
                zip[at + h.sizeAt + k] = char((size >> (8 * k)) & 0xff);
        }
    }
    return zip;
}

TEST(UntrustedPackageTest, ATruncatedPackageIsReportedAsDamaged)
{
    const QByteArray whole = documentPackage();
    const qsizetype size = whole.size();
    // The cuts fall in the first header, in the data and in the directory at the end. Keeping size
    // - 22 bytes removes exactly a closing record that has no comment, and size - 1 leaves that
    // record one byte short. Zero bytes are left to the next test, since an empty input has a
    // message of its own.
    for (const qsizetype keep : {qsizetype(1), qsizetype(4), qsizetype(30), size / 4, size / 2, size * 3 / 4, size - 60,
                                 size - 22, size - 1}) {
        const Attempt a = attempt(whole.left(keep));
        EXPECT_FALSE(a.opened) << keep << " of " << size << " bytes";
        EXPECT_TRUE(a.error.startsWith("文档已损坏")) << keep << ": " << a.error.toStdString();
        EXPECT_TRUE(a.unchanged) << keep;
    }
}

TEST(UntrustedPackageTest, ADamagedPackageIsReportedNotCrashedOn)
{
    const QList<RawPart> document = documentParts();
    const auto without = [&](const char *name) {
        QList<RawPart> parts;
        for (const RawPart &p : document)
            if (p.name != name)
                parts << p;
        return zipOf(parts);
    };
    // Replaces the data of a part that is already there; a name not in the document would change
    // nothing and give a package that opens.
    const auto with = [&](const char *name, const QByteArray &data) {
        QList<RawPart> parts = document;
        for (RawPart &p : parts)
            if (p.name == name)
                p.data = data;
        return zipOf(parts);
    };
    // A byte in the middle of the first entry's packed data, past its local header.
    QByteArray flipped = documentPackage();
    // The packed data starts after the 30 fixed bytes, the name and the extra field, whose lengths
    // are both read from the header because the packer may add extra data.
    const int nameLength = quint8(flipped[26]) | quint8(flipped[27]) << 8;
    const int extraLength = quint8(flipped[28]) | quint8(flipped[29]) << 8;
    // XOR with a non-zero value is certain to change the byte, whereas a fixed replacement might
    // happen to equal it.
    flipped[30 + nameLength + extraLength + 20] = char(flipped[30 + nameLength + extraLength + 20] ^ 0x55);
    QByteArray badDirectory = documentPackage();
    badDirectory[badDirectory.indexOf("PK\x01\x02") + 42] = '\x7f'; // an entry's header offset

    // Each case gives a fragment the message must contain: the part at fault where one can be
    // named, or else the kind of problem. Well-formed XML with the wrong root element is refused
    // just like malformed XML.
    const struct {
        const char *what;
        QByteArray bytes;
        const char *mentions;
    } cases[] = {
        {"nothing", QByteArray(), "空"},
        {"not a zip", "PK but not really a zip file at all, just text", "文档已损坏"},
        {"corrupt packed data", flipped, "文档已损坏"},
        {"corrupt directory", badDirectory, "文档已损坏"},
        {"no content types", without("[Content_Types].xml"), "[Content_Types].xml"},
        {"content types malformed", with("[Content_Types].xml", "<Types><Default></Types>"), "[Content_Types].xml"},
        {"content types of another kind", with("[Content_Types].xml", "<Relationships/>"), "Types"},
        {"relationships malformed", with("_rels/.rels", "<Relationships"), "_rels/.rels"},
        {"relationships of another kind", with("word/_rels/document.xml.rels", kTypes), "word/_rels/document.xml.rels"},
        {"content types declaring entities",
         with("[Content_Types].xml", "<!DOCTYPE Types [<!ENTITY e \"x\">]><Types>&e;</Types>"), "DOCTYPE"},
        {"relationships declaring entities",
         with("_rels/.rels",
              "<!DOCTYPE R SYSTEM \"file:///etc/passwd\"><Relationships xmlns=\"" + kRelsNamespace + "\"/>"),
         "DOCTYPE"},
    };
    for (const auto &c : cases) {
        const Attempt a = attempt(c.bytes);
        EXPECT_FALSE(a.opened) << c.what;
        EXPECT_TRUE(a.error.contains(QString::fromUtf8(c.mentions))) << c.what << ": " << a.error.toStdString();
        EXPECT_TRUE(a.unchanged) << c.what;
    }
}

TEST(UntrustedPackageTest, UnsafePartNamesAreRefused)
{
    // The names are added to a complete, valid document, so the added entry is the one reason for
    // a refusal. The last two cases differ from existing parts in letter case alone and count as
    // duplicates.
    const struct {
        const char *what;
        QList<QByteArray> names;
        const char *mentions;
    } cases[] = {
        {"climbing", {"../evil.xml"}, "../evil.xml"},
        {"climbing from a folder", {"word/../../evil.xml"}, "word/../../evil.xml"},
        {"absolute", {"/etc/evil.xml"}, "/etc/evil.xml"},
        {"a drive", {"C:/evil.xml"}, "C:/evil.xml"},
        {"backslashes", {"word\\..\\..\\evil.xml"}, "反斜杠"},
        {"an empty segment", {"word//evil.xml"}, "word//evil.xml"},
        {"a control character", {"word/\x01.xml"}, "控制字符"},
        {"not UTF-8", {"word/\xff\xfe.xml"}, "UTF-8"},
        {"a file named like a folder", {"word/"}, "文件夹"},
        {"the same part in other letters", {"Word/Document.xml"}, "Word/Document.xml"},
        {"two content-type lists", {"[content_types].XML"}, "[content_types].XML"},
    };
    for (const auto &c : cases) {
        QList<RawPart> parts = documentParts();
        // The entry "word/" is given data because an empty one is an ordinary folder entry, which
        // is accepted and left out of the parts.
        for (const QByteArray &name : c.names)
            parts.append({name, name == "word/" ? QByteArray("data") : QByteArray("<x/>")});
        const Attempt a = attempt(zipOf(parts));
        EXPECT_FALSE(a.opened) << c.what;
        EXPECT_TRUE(a.error.contains(QString::fromUtf8(c.mentions))) << c.what << ": " << a.error.toStdString();
        EXPECT_TRUE(a.unchanged) << c.what;
    }
}

TEST(UntrustedPackageTest, APartStoredTwiceIsRefused)
{
    // libzip will not store one name twice, so the second name is made equal afterwards.
    QByteArray zip = zipOf({{"[Content_Types].xml", kTypes}, {"a.xml", "<a/>"}, {"b.xml", "<b/>"}});
    // Both names are five bytes long, so the offsets and lengths stored in the zip still hold. The
    // replacement reaches the local header and the central directory together, leaving the
    // duplicate as the only fault.
    zip.replace("b.xml", "a.xml");
    const Attempt a = attempt(zip);
    EXPECT_FALSE(a.opened);
    EXPECT_TRUE(a.error.startsWith("文档已损坏")) << a.error.toStdString();
    EXPECT_TRUE(a.unchanged);
}

TEST(UntrustedPackageTest, FolderEntriesAreNoParts)
{
    Package package;
    ASSERT_TRUE(package.open(zipOf({{"[Content_Types].xml", kTypes}, {"word/", ""}, {"word/a.xml", "<a/>"}})))
        << package.errorString().toStdString();
    // The folder entry is dropped from the list, while the part inside it keeps its full name.
    EXPECT_EQ(package.partNames(), QStringList({"[Content_Types].xml", "word/a.xml"}));
}

TEST(UntrustedPackageTest, EachCapRefusesAPackageBeyondIt)
{
    // Starts from the default limits and changes just what a case sets, so the other caps keep
    // their usual values.
    const auto limitsWith = [](const std::function<void(PackageLimits &)> &set) {
        PackageLimits limits;
        set(limits);
        return limits;
    };
    const auto package = [](const QList<RawPart> &parts) {
        // The list of content types counts towards the limits as well. With the two noise parts
        // that makes 3 parts and 2000 + kTypes.size() unpacked bytes, the figures used in the
        // cases below.
        QList<RawPart> all = {{"[Content_Types].xml", kTypes}};
        all << parts;
        return zipOf(all);
    };
    const QByteArray packed = package({{"a.bin", noise(1000)}, {"b.bin", noise(1000)}});
    // The cases come mostly in pairs around a boundary: a value equal to the cap passes and one
    // beyond it is refused. The ratio threshold is inclusive, so a part of 5000 bytes is checked
    // from 5000 on but skipped when checking starts at 5001. Noise hardly shrinks, so it passes a
    // ratio of 10 even when checked.
    const struct {
        const char *what;
        PackageLimits limits;
        QByteArray bytes;
        QString mentions; // empty: the package is within its limits and opens
    } cases[] = {
        {"parts: at the cap", limitsWith([](PackageLimits &l) { l.maxParts = 3; }), packed, ""},
        {"parts: one more", limitsWith([](PackageLimits &l) { l.maxParts = 2; }), packed, "部件多于 2 个"},
        {"part size: at the cap", limitsWith([](PackageLimits &l) { l.maxPartSize = 1000; }), packed, ""},
        {"part size: one byte more", limitsWith([](PackageLimits &l) { l.maxPartSize = 999; }), packed,
         "“a.bin”解压后大于 999 字节"},
        {"total: at the cap", limitsWith([](PackageLimits &l) { l.maxTotalSize = 2000 + kTypes.size(); }), packed, ""},
        {"total: one byte more", limitsWith([](PackageLimits &l) { l.maxTotalSize = 1999 + kTypes.size(); }), packed,
         QStringLiteral("全部部件解压后大于 %1 字节").arg(1999 + kTypes.size())},
        {"package size: at the cap", limitsWith([&](PackageLimits &l) { l.maxPackageSize = packed.size(); }), packed,
         ""},
        {"package size: one byte more", limitsWith([&](PackageLimits &l) { l.maxPackageSize = packed.size() - 1; }),
         packed, "文件大于"},
        {"ratio: a small part may compress well",
         limitsWith([](PackageLimits &l) { l.maxRatio = 10, l.ratioCheckedFrom = 5001; }),
         package({{"zeros.xml", QByteArray(5000, '0')}}), ""},
        {"ratio: a larger one may not",
         limitsWith([](PackageLimits &l) { l.maxRatio = 10, l.ratioCheckedFrom = 5000; }),
         package({{"zeros.xml", QByteArray(5000, '0')}}), "“zeros.xml”的压缩比大于 10:1"},
        {"ratio: within the ratio", limitsWith([](PackageLimits &l) { l.maxRatio = 10, l.ratioCheckedFrom = 1000; }),
         packed, ""},
    };
    for (const auto &c : cases) {
        const Attempt a = attempt(c.bytes, c.limits);
        const QString &expected = c.mentions;
        // An empty expectation doubles as the sign that opening must succeed.
        EXPECT_EQ(a.opened, expected.isEmpty()) << c.what << ": " << a.error.toStdString();
        if (!expected.isEmpty()) {
            EXPECT_TRUE(a.error.contains("超出限度")) << c.what << ": " << a.error.toStdString();
            EXPECT_TRUE(a.error.contains(expected)) << c.what << ": " << a.error.toStdString();
            EXPECT_TRUE(a.unchanged) << c.what;
        }
    }
}

TEST(UntrustedPackageTest, TheDefaultLimitsRefuseAPackedBomb)
{
    // 64 MiB of zeros packs to a few dozen KiB: each part is within the size caps, the ratio is not.
    const QByteArray zeros(qsizetype(64) << 20, '\0');
    const QByteArray bomb = zipOf({{"[Content_Types].xml", kTypes}, {"xl/sharedStrings.xml", zeros}});
    // Below 1 MiB packed, 64 MiB of data means a ratio above 64:1. The message expected next
    // concerns the ratio, so the default cap for a single part has to stay at 64 MiB or more for
    // this test to hold.
    ASSERT_LT(bomb.size(), 1 << 20);
    const Attempt a = attempt(bomb);
    EXPECT_FALSE(a.opened);
    EXPECT_TRUE(a.error.contains("压缩比")) << a.error.toStdString();

    // Five of them are each fine by ratio only when the cap is lifted, and then too large in total.
    PackageLimits noRatio;
    // A ratio no real data reaches, which leaves the size caps to decide. The five parts unpack to
    // 320 MiB, so the default total must stay below that for the refusal to come.
    noRatio.maxRatio = 1 << 30;
    QList<RawPart> five = {{"[Content_Types].xml", kTypes}};
    for (int i = 0; i < 5; ++i)
        five.append({"part" + QByteArray::number(i) + ".xml", zeros});
    const Attempt total = attempt(zipOf(five), noRatio);
    EXPECT_FALSE(total.opened);
    EXPECT_TRUE(total.error.contains("全部部件")) << total.error.toStdString();
}

TEST(UntrustedPackageTest, DeclaredSizesThatLieGainNothing)
{
    const QByteArray zip = zipOf({{"[Content_Types].xml", kTypes}, {"big.xml", QByteArray(20000, 'x')}});
    // Declared smaller than the data: unpacking stops at the declared size and reports it.
    const Attempt smaller = attempt(withDeclaredSize(zip, "big.xml", 100));
    EXPECT_FALSE(smaller.opened);
    EXPECT_TRUE(smaller.error.startsWith("文档已损坏")) << smaller.error.toStdString();
    EXPECT_TRUE(smaller.error.contains("big.xml")) << smaller.error.toStdString();
    // Declared far larger: refused by the caps before anything is unpacked.
    const Attempt larger = attempt(withDeclaredSize(zip, "big.xml", 0xf0000000u));
    // The declared size is 3.75 GiB, while the real data is still 20000 bytes. The message about
    // limits shows that the declared figure was judged.
    EXPECT_FALSE(larger.opened);
    EXPECT_TRUE(larger.error.contains("超出限度")) << larger.error.toStdString();
    // Declared a little larger: the data runs short.
    const Attempt shorter = attempt(withDeclaredSize(zip, "big.xml", 20001));
    // 20001 bytes is modest enough to pass the caps, so the missing byte can come to light only
    // while unpacking, and the result is damage and not an exceeded limit.
    EXPECT_FALSE(shorter.opened);
    EXPECT_TRUE(shorter.error.startsWith("文档已损坏")) << shorter.error.toStdString();
}

TEST(UntrustedPackageTest, AnEncryptedPartIsRefused)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    // Closing or discarding the archive gives up its hold on the source. The extra reference keeps
    // the buffer alive so that the finished bytes can be read from it afterwards.
    zip_source_keep(buffer);
    // The final 0 tells libzip not to free the data. It is read when the archive is closed, so it
    // has to live until then, which a constant and a string literal both do.
    zip_file_add(z, "[Content_Types].xml", zip_source_buffer(z, kTypes.constData(), kTypes.size(), 0), 0);
    const zip_int64_t secret = zip_file_add(z, "secret.xml", zip_source_buffer(z, "<s/>", 4, 0), 0);
    // A libzip built without this cipher reports failure here. Discarding drops the unwritten
    // archive and its reference, and the kept reference is then freed separately before the test
    // is skipped.
    if (zip_file_set_encryption(z, zip_uint64_t(secret), ZIP_EM_AES_256, "password") < 0) {
        zip_discard(z);
        zip_source_free(buffer);
        GTEST_SKIP() << "this libzip cannot encrypt";
    }
    ASSERT_EQ(zip_close(z), 0);
    zip_error_fini(&error);
    const QByteArray bytes = takeBytes(buffer);

    const Attempt a = attempt(bytes);
    EXPECT_FALSE(a.opened);
    EXPECT_TRUE(a.error.contains("加密")) << a.error.toStdString();
}

TEST(UntrustedPackageTest, APartDeclaringEntitiesOpensButIsNeverRead)
{
    QList<RawPart> parts = documentParts();
    // Relies on the third fixture part being "word/document.xml", the part read below. Reordering
    // the fixture would put this text into another part.
    parts[2].data = "<!DOCTYPE w:document [<!ENTITY name \"expanded\">]>"
                    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                    "<w:body><w:p><w:r><w:t>&name;</w:t></w:r></w:p></w:body></w:document>";
    Package package;
    ASSERT_TRUE(package.open(zipOf(parts))) << "an unread part is bytes to the package";
    pugi::xml_document doc;
    EXPECT_FALSE(package.readXml("word/document.xml", doc));
    EXPECT_TRUE(package.errorString().contains("word/document.xml")) << package.errorString().toStdString();
    EXPECT_TRUE(package.errorString().contains("DOCTYPE")) << package.errorString().toStdString();
    // The document handed in must stay empty, so a caller that ignores the result finds no
    // half-parsed content.
    EXPECT_FALSE(doc.first_child());
}

TEST(UntrustedPackageTest, ADeviceIsReadNoFurtherThanTheCap)
{
    const QByteArray bytes = documentPackage();
    // The 4096 extra bytes take the device well past the cap, which lies 100 bytes above the
    // genuine package. The package's own bytes would fit.
    QByteArray big = bytes + QByteArray(4096, 'x');
    QBuffer device(&big);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    Package package;
    PackageLimits limits;
    limits.maxPackageSize = bytes.size() + 100;
    package.setLimits(limits);
    EXPECT_FALSE(package.open(&device));
    EXPECT_TRUE(package.errorString().contains("超出限度")) << package.errorString().toStdString();

    QBuffer unopened;
    EXPECT_FALSE(package.open(&unopened));
    EXPECT_FALSE(package.errorString().isEmpty());
}

} // namespace
