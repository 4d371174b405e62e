// The desktop's secret service as a credential store, through libsecret.
#include "engine/platform/CredentialStore.h"

#include "engine/log/Log.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace engine::platform {

namespace {

// The static is built once and outlives every libsecret call that gets its address. An item is
// found by the one string attribute "key"; the null entry ends the attribute list. With
// SECRET_SCHEMA_NONE the schema's name is matched as well, so renaming it would hide the entries
// already stored.
const SecretSchema* Schema() {
    static const SecretSchema schema = {
        "org.orvane.Credential",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// Only the error's domain and code: libsecret's messages can name the item.
void WarnFailure(const char* what, GError* error) {
    std::string text = std::string("The secret service could not ") + what;
    if (error) {
        text += " (" + std::string(g_quark_to_string(error->domain)) + " " + std::to_string(error->code) + ")";
        // Takes ownership of the error, so callers must not touch it afterwards.
        g_error_free(error);
    }
    Debug::LogWarning(text + ".");
}

// Each call blocks until the service answers, which can include a prompt to unlock the collection.
// Failures are logged here and reach the caller only as an empty string or false.
class SecretServiceStore final : public CredentialStore {
public:
    std::string Read(const std::string& key) override {
        GError* error = nullptr;
        gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
        if (error) {
            WarnFailure("read an entry", error);
            return {};
        }
        // No value and no error means that there is no such entry; the caller sees the same empty
        // string as after a failure.
        if (!value) return {};
        std::string out(value);
        // libsecret's own free function wipes the memory before releasing it, which g_free would
        // not do.
        secret_password_free(value);
        return out;
    }
    bool Write(const std::string& key, const std::string& value) override {
        GError* error = nullptr;
        std::string label = "Orvane " + key;
        // Storing under a key that exists replaces its item, because the attributes match. The
        // label is only what keyring tools display.
        gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                                 nullptr, &error, "key", key.c_str(), nullptr);
        if (!ok || error) {
            WarnFailure("store an entry", error);
            return false;
        }
        return true;
    }
    bool Delete(const std::string& key) override {
        GError* error = nullptr;
        // The returned flag is left out on purpose: without an error it only says whether
        // something matched, so deleting an absent key succeeds.
        secret_password_clear_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
        if (error) {
            WarnFailure("delete an entry", error);
            return false;
        }
        return true;
    }
    const char* Kind() const override { return "secret service"; }
};

// Checked before GLib is asked for the bus, since GLib may otherwise try to launch one. An empty
// variable counts as unset, and the error_code overload turns a failed file check into false
// instead of an exception.
bool SessionBusNamed() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// Asks the bus, with a short time-out, whether the secret service runs or can be started.
bool SecretServiceOnBus() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error) g_error_free(error);
        return false;
    }
    bool found = false;
    GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (owned) {
        // "(b)" writes a gboolean, which is an int, so a C++ bool cannot take its place.
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        found = has;
        g_variant_unref(owned);
    }
    // A service that is not running still counts if the bus can start it on demand. Each of the
    // two calls waits at most 1000 ms.
    if (!found) {
        GVariant* names = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
        if (names) {
            GVariantIter* iter = nullptr;
            const gchar* name = nullptr;
            g_variant_get(names, "(as)", &iter);
            // "&s" lends a pointer into the reply instead of copying, so the name is not freed and
            // the reply must outlive the loop.
            while (!found && g_variant_iter_next(iter, "&s", &name))
                found = std::string_view(name) == "org.freedesktop.secrets";
            g_variant_iter_free(iter);
            g_variant_unref(names);
        }
    }
    g_object_unref(bus);
    return found;
}

} // namespace

std::shared_ptr<CredentialStore> CredentialStore::OpenSecretService() {
    if (!SessionBusNamed() || !SecretServiceOnBus()) return nullptr;
    return std::make_shared<SecretServiceStore>();
}

} // namespace engine::platform
