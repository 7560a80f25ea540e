// The secret service calls of the key store, kept in a module of their own: libsecret brings GIO
// and five more libraries that a start without a key look-up never needs.
#include <libsecret/secret.h>

namespace {

const SecretSchema *keySchema()
{
    static const SecretSchema schema = {
        .name = "org.halvex.Ambrell.PasswordKey",
        .flags = SECRET_SCHEMA_NONE,
        .attributes = {{"key-id", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        .reserved = 0, .reserved1 = nullptr, .reserved2 = nullptr, .reserved3 = nullptr, .reserved4 = nullptr,
        .reserved5 = nullptr, .reserved6 = nullptr, .reserved7 = nullptr,
    };
    return &schema;
}

} // namespace

// The stored secret of `keyId`, to be given back to ambrellSecretFree; null when missing, locked or
// the prompt was dismissed.
extern "C" __attribute__((visibility("default"))) char *ambrellSecretLookup(const char *keyId)
{
    GError *error = nullptr;
    gchar *secret = secret_password_lookup_sync(keySchema(), nullptr, &error, "key-id", keyId, nullptr);
    if (error)
        g_error_free(error);
    return secret;
}

// Wipes and frees a secret of ambrellSecretLookup.
extern "C" __attribute__((visibility("default"))) void ambrellSecretFree(char *secret)
{
    secret_password_free(secret);
}

extern "C" __attribute__((visibility("default"))) bool ambrellSecretStore(const char *keyId, const char *label,
                                                                          const char *secret)
{
    GError *error = nullptr;
    const gboolean ok = secret_password_store_sync(keySchema(), SECRET_COLLECTION_DEFAULT, label, secret, nullptr,
                                                   &error, "key-id", keyId, nullptr);
    if (error)
        g_error_free(error);
    return ok;
}
