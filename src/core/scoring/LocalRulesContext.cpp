/*
 * Runs the rules script in a JavaScriptCore context and turns each call into a reply of plain
 * text. load must have succeeded before invoke, which uses the context and the rules object that
 * load left in engine_. Objects and strings the engine hands over sit in smart pointers, so early
 * returns release them too.
 */
#include "scoring/LocalRulesContext.hpp"

#include "scoring/JavaScriptCoreLibrary.hpp"

namespace quelvo {
namespace {

// A bare context has no web APIs; the rules are promised this one.
constexpr const char* prelude =
    "if (typeof structuredClone === 'undefined') { var structuredClone = function(v) { return "
    "JSON.parse(JSON.stringify(v)); }; }";

template <class T>
struct Unref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPointer = std::unique_ptr<T, Unref<T>>;

struct GFree {
    void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFree>;

// Takes ownership of GLib-allocated text and frees it after copying; null becomes an empty string.
std::string textOf(char* owned) {
    const GText text(owned);
    return text ? std::string(text.get()) : std::string();
}

// The engine's library, or none when it cannot be loaded: then no context can be made.
const JavaScriptCoreLibrary* loadedEngine() {
    try {
        return &JavaScriptCoreLibrary::functions();
    } catch (const QuelvoError&) {
        return nullptr;
    }
}

}  // namespace

// Members are destroyed in reverse order, so the rules value is released before its context.
struct LocalRulesContext::Engine {
    GObjectPointer<JSCContext> context;
    GObjectPointer<JSCValue> rules;
};

LocalRulesContext::LocalRulesContext() : engine_(std::make_unique<Engine>()) {}

LocalRulesContext::~LocalRulesContext() = default;

std::optional<LocalRulesContext::Failure> LocalRulesContext::load(std::string_view rules) {
    const JavaScriptCoreLibrary* engine = loadedEngine();
    if (!engine) return Failure::noContext;
    const JavaScriptCoreLibrary& jsc = *engine;
    engine_->context.reset(jsc.context_new());
    JSCContext* context = engine_->context.get();
    if (!context) return Failure::noContext;
    // The results are dropped at once, as only what the scripts define in the context matters. The
    // prelude is null-terminated, hence -1; the rules view need not be, so its length is passed.
    GObjectPointer<JSCValue>(jsc.context_evaluate(context, prelude, -1));
    GObjectPointer<JSCValue>(
        jsc.context_evaluate(context, rules.data(), static_cast<gssize>(rules.size())));
    if (jsc.context_get_exception(context)) return Failure::rulesUnusable;
    engine_->rules.reset(jsc.context_get_value(context, "QuelvoLocalRules"));
    if (!engine_->rules || jsc.value_is_undefined(engine_->rules.get())) {
        return Failure::rulesUnusable;
    }
    return std::nullopt;
}

LocalRulesContext::Reply LocalRulesContext::invoke(std::string_view request) {
    const JavaScriptCoreLibrary& jsc = JavaScriptCoreLibrary::functions();
    JSCContext* context = engine_->context.get();
    // Without this, an exception left by an earlier call would be found again below and hide a
    // good result.
    jsc.context_clear_exception(context);
    GBytes* bytes = g_bytes_new(request.data(), request.size());
    const GObjectPointer<JSCValue> argument(jsc.value_new_string_from_bytes(context, bytes));
    g_bytes_unref(bytes);
    const GObjectPointer<JSCValue> result(jsc.value_object_invoke_method(
        engine_->rules.get(), "invoke", jsc.value_get_type(), argument.get(), G_TYPE_NONE));
    // Tested before the result, because a call that threw would otherwise pass for one that
    // returned nothing. The context owns the exception, so it is not released here.
    if (JSCException* exception = jsc.context_get_exception(context)) {
        return {Reply::Kind::exception, textOf(jsc.exception_to_string(exception))};
    }
    if (!result || jsc.value_is_undefined(result.get()) || jsc.value_is_null(result.get())) {
        return {Reply::Kind::nothing, {}};
    }
    // This is JavaScript's string conversion, not JSON: 42 gives "42", but a plain object gives
    // "[object Object]".
    return {Reply::Kind::value, textOf(jsc.value_to_string(result.get()))};
}

}  // namespace quelvo
