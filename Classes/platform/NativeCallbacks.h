#pragma once
// The functions the Java side calls back. They run on the Java side's thread: each copies
// its arguments and posts the work to the game thread, where the game state changes.
#include <cstdint>

// Opaque stand-ins for the Java environment and class handles; the game never looks inside.
struct JavaEnv;
using jclass_t = void*;
using jint_t = int32_t;
using jstring_t = const char*;

extern "C" {
void Java_com_velorix_minigame_MiniGame_sendAllProductValues(JavaEnv* env, jclass_t cls, jstring_t p10, jstring_t p11,
                                                             jstring_t p12, jstring_t p13, jstring_t p50,
                                                             jstring_t p51, jstring_t p52, jstring_t p53);
void Java_com_velorix_minigame_MiniGame_boughtProduct(JavaEnv* env, jclass_t cls, jint_t code);
void Java_com_velorix_minigame_MiniGame_giveCash(JavaEnv* env, jclass_t cls, jint_t amount);
void Java_com_velorix_minigame_ShareActivity_addFbRequest(JavaEnv* env, jclass_t cls, jstring_t a1, jstring_t a2,
                                                          jstring_t a3, jstring_t a4, jstring_t a5, jstring_t a6,
                                                          jstring_t a7);
void Java_com_velorix_minigame_ShareActivity_showRequests(JavaEnv* env, jclass_t cls);
}

namespace NativeCallbacks {
// The credit a store code gives: BM cash and coins (both 0 for an unknown code).
struct Credit {
    int bankMoney = 0;
    int coins = 0;
};
Credit creditForCode(int code);
}  // namespace NativeCallbacks
