#pragma once

namespace pixora {

class ScriptDriver;

// The engine's own driver verbs: wait, click, click-text, type, key,
// expect-text, expect-log, expect-shown, expect-hidden, focus, dump,
// screenshot, quit. Texts and paths with blanks may be quoted; an expect
// verb takes an optional trailing timeout in seconds (quote a text that ends
// in a number).
class BuiltinVerbs {
public:
    static void Register(ScriptDriver& driver);
};

} // namespace pixora
