#include "platform/telephonyline.h"

#include "platform/loadedmodule.h"

namespace {

// What the dialer dials on when the modem module is missing or does not load: no line at all.
class NoTelephonyLine final : public TelephonyLine
{
public:
    QList<Device> devices() override { return {}; }
    bool open(const QString &) override { return false; }
    void close() override {}
    bool isOpen() const override { return false; }
    bool dial(const QString &) override { return false; }
    bool drop() override { return true; }
};

} // namespace

std::unique_ptr<TelephonyLine> createModemLine(const QStringList &moduleFolders)
{
    using Create = TelephonyLine *(*)();
    if (const auto create = reinterpret_cast<Create>(
            moduleFunctionIn(moduleFolders, QStringLiteral("ambrell-modem"), "ambrellCreateModemLine")))
        return std::unique_ptr<TelephonyLine>(create());
    return std::make_unique<NoTelephonyLine>();
}
