#include "support/UpdateFixtures.h"

#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QProcess>
#include <archive.h>
#include <archive_entry.h>
#include <array>
#include <nlohmann/json.hpp>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace UpdateFixtures {

namespace {

la_ssize_t appendTo(archive*, void* data, const void* buffer, size_t length) {
    static_cast<QByteArray*>(data)->append(static_cast<const char*>(buffer), qsizetype(length));
    return la_ssize_t(length);
}

// libarchive's file type for each TarEntry::Type, in its order.
constexpr std::array<unsigned int, 5> fileTypes{AE_IFREG, AE_IFDIR, AE_IFLNK, AE_IFREG, AE_IFCHR};

} // namespace

QByteArray tarGz(const QList<TarEntry>& entries) {
    QByteArray bytes;
    archive* out = archive_write_new();
    archive_write_add_filter_gzip(out);
    archive_write_set_format_pax_restricted(out);
    // No time in the gzip header: the same entries always give the same
    // bytes, so a checksum made earlier still matches.
    archive_write_set_filter_option(out, "gzip", "timestamp", nullptr);
    archive_write_open(out, &bytes, nullptr, appendTo, nullptr);
    for (const TarEntry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.path.toUtf8().constData());
        archive_entry_set_filetype(entry, fileTypes[size_t(item.type)]);
        archive_entry_set_perm(entry, item.type == TarEntry::Type::directory ? 0755 : 0644);
        if (item.type == TarEntry::Type::symlink)
            archive_entry_set_symlink(entry, item.linkTarget.toUtf8().constData());
        if (item.type == TarEntry::Type::hardlink)
            archive_entry_set_hardlink(entry, item.linkTarget.toUtf8().constData());
        if (item.type == TarEntry::Type::characterDevice)
            archive_entry_set_rdev(entry, makedev(1, 3));
        if (item.type == TarEntry::Type::file)
            archive_entry_set_size(entry, item.data.size());
        archive_write_header(out, entry);
        if (item.type == TarEntry::Type::file)
            archive_write_data(out, item.data.constData(), size_t(item.data.size()));
        archive_entry_free(entry);
    }
    archive_write_close(out);
    archive_write_free(out);
    return bytes;
}

QByteArray runtimeArchive(const QString& version, const QByteArray& serverScript) {
    return tarGz({
        {"./apps/server/dist/index.js", serverScript},
        {"./apps/server/package.json", "{\"type\":\"module\"}\n"},
        {"./package.json", "{\"name\":\"patched\",\"type\":\"module\"}\n"},
        {"./runtime-version.json", "{\"version\": \"" + version.toUtf8() + "\"}\n"},
    });
}

QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

SigningKey::SigningKey()
    : publicKey(crypto_sign_PUBLICKEYBYTES, '\0'), secretKey(crypto_sign_SECRETKEYBYTES, '\0') {
    if (sodium_init() < 0)
        qFatal("libsodium did not initialise");
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                        reinterpret_cast<unsigned char*>(secretKey.data()));
}

QString SigningKey::publicKeyBase64() const {
    return QString::fromLatin1(publicKey.toBase64());
}

QString SigningKey::sign(const QString& text) const {
    const QByteArray message = text.toUtf8();
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         size_t(message.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return QString::fromLatin1(signature.toBase64());
}

QByteArray feedJson(const QString& version, const QString& url, const QString& sha256,
                    const std::optional<QString>& ed25519, const std::optional<QString>& notes) {
    nlohmann::json latest{{"version", version.toStdString()},
                          {"url", url.toStdString()},
                          {"sha256", sha256.toStdString()}};
    if (ed25519)
        latest["ed25519"] = ed25519->toStdString();
    if (notes)
        latest["notes"] = notes->toStdString();
    return QByteArray::fromStdString(nlohmann::json{{"latest", latest}}.dump());
}

QByteArray SigningKey::privateKeyPem() const {
    // An Ed25519 key in PKCS #8 is a fixed header and the 32-byte seed,
    // which begins libsodium's secret key.
    const QByteArray der =
        QByteArray::fromHex("302e020100300506032b657004220420") + secretKey.left(32);
    return "-----BEGIN PRIVATE KEY-----\n" + der.toBase64() + "\n-----END PRIVATE KEY-----\n";
}

PemKey makePemKey(const QString& dir) {
    const SigningKey key;
    TestSupport::writeFile(dir + "/maker.pem", key.privateKeyPem());
    return {dir + "/maker.pem", key.publicKeyBase64()};
}

bool makeRuntimePatch(const QString& version, const PemKey& key, const QString& outDir,
                      const QString& archiveURL, const QString& runtimeRoot) {
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VESPERLINE_PATCH_FROM", runtimeRoot);
    environment.insert("VESPERLINE_PATCH_NOTES", "Fixes from the test");
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(TestSupport::fixturePath("../../scripts/make-runtime-patch"),
                 {version, key.path, outDir, archiveURL});
    return script.waitForFinished(300000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

} // namespace UpdateFixtures
