// A C++ client of XVekK4.dll under wine, as an integrator's program uses the control:
// CoCreateInstance by ProgID, IDispatch::Invoke with the VARIANTs of each kind, the
// events through IConnectionPoint, the type information, apartment threading and
// unloading. The server is registered for the test's run from the build tree.
#include <windows.h>

#include <ocidl.h>
#include <olectl.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr wchar_t kProgId[] = L"XVEKK4.XVekK4Ctrl.1";
// DIID__DXVekK4Events, DIID__DXVekK4 as the library gives them.
constexpr GUID kEvents = {
    0x86232512, 0x1F68, 0x4311, {0xA5, 0xB6, 0x6A, 0x38, 0xDF, 0xEE, 0xE5, 0xFE}};
// A property's DISPID and an event's belong to separate interfaces, so 12 and 11 are not in one
// numbering.
constexpr DISPID kBlackLevel = 12;
constexpr DISPID kBlackLevelChanged = 11;

// The module as the registry names it: the Windows path of the build's file.
std::wstring ModulePath() {
    // XVEKK4_MODULE has to be a string literal, as it is joined to the prefix at compile time.
    // Wine's drive Z: is the root of the Linux file system, so an absolute Linux path needs only
    // the drive and backslashes.
    std::wstring path = L"Z:" XVEKK4_MODULE;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

HMODULE Module() {
    // Loaded once and never freed, so the module stays mapped and the pointers from Entry stay
    // valid even when COM drops its own reference to the server.
    static const HMODULE module = LoadLibraryW(ModulePath().c_str());
    return module;
}

// Function must match the export's real signature and calling convention, since nothing checks the
// cast. The step through void* avoids the compiler's warning about casting between unlike function
// types.
template <typename Function>
Function Entry(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(Module(), name)));
}

// One VARIANT argument list in the caller's order; DISPPARAMS wants it reversed.
struct Arguments {
    std::vector<VARIANT> values;
    DISPID named = DISPID_PROPERTYPUT;
    // Reverses the list in place: {low, high} becomes rgvarg[0] = high and rgvarg[1] = low. The
    // result points into this object, which must therefore outlive the Invoke call, and a second
    // call would turn the order back. A property put must name its value DISPID_PROPERTYPUT, hence
    // the one named argument.
    DISPPARAMS Params(bool put = false) {
        std::vector<VARIANT> reversed(values.rbegin(), values.rend());
        values = reversed;
        return {values.data(), put ? &named : nullptr, static_cast<UINT>(values.size()),
                put ? 1u : 0u};
    }
};

VARIANT I2(SHORT value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I2;
    V_I2(&v) = value;
    return v;
}

VARIANT I4(LONG value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = value;
    return v;
}

// The VARIANT owns a new BSTR, which someone has to clear; Put does so for the values it is given.
VARIANT Text(const wchar_t* value) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(value);
    return v;
}

// The callee writes straight into the target, which must stay alive during the call. Nothing here
// is owned, so there is nothing to clear.
VARIANT RefI2(SHORT* target) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BYREF | VT_I2;
    V_I2REF(&v) = target;
    return v;
}

VARIANT RefVariant(VARIANT* target) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&v) = target;
    return v;
}

// An event sink as a host writes one: counts each event and the stock Error events,
// and cancels the Error event's message box.
class CountingSink final : public IDispatch {
public:
    // An event interface of this kind is a dispinterface, called through IDispatch alone, so the
    // same pointer serves for all three identifiers.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, kEvents)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // Nothing is deleted at zero, because the sink is a local variable of the test. The count
    // exists only to show whether the control gave back its references.
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params,
                                     VARIANT*, EXCEPINFO*, UINT*) override {
        if (dispid != DISPID_ERROREVENT) {
            // Only the DISPID is kept, in order of arrival; the event's arguments are not looked
            // at.
            events.push_back(dispid);
            return S_OK;
        }
        // Number, Description*, Scode, Source, HelpFile, HelpContext, CancelDisplay*.
        if (params->cArgs != 7) return DISP_E_BADPARAMCOUNT;
        // The arguments arrive reversed: of seven, the first, Number, is at index 6 and the last,
        // CancelDisplay, at index 0.
        errorNumbers.push_back(V_I2(&params->rgvarg[6]));
        *V_BOOLREF(&params->rgvarg[0]) = VARIANT_TRUE;
        return S_OK;
    }

    // Starts at 1 for the test's own hold, so balanced AddRef and Release calls bring it back to
    // 1.
    ULONG references = 1;
    std::vector<DISPID> events;
    std::vector<SHORT> errorNumbers;
};

class ComClient : public ::testing::Test {
protected:
    // Registration has to come before the first SetUp, which finds the class by its ProgID in the
    // registry. The load is checked first because Entry looks up its exports in that module.
    static void SetUpTestSuite() {
        ASSERT_NE(Module(), nullptr) << "cannot load " << XVEKK4_MODULE;
        ASSERT_EQ(Entry<HRESULT(STDAPICALLTYPE*)()>("DllRegisterServer")(), S_OK);
    }
    static void TearDownTestSuite() {
        EXPECT_EQ(Entry<HRESULT(STDAPICALLTYPE*)()>("DllUnregisterServer")(), S_OK);
    }

    void SetUp() override {
        // S_OK and not S_FALSE: the thread must not be initialized already, which holds as long as
        // each TearDown undoes the SetUp before it.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(kProgId, &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&control_)),
                  S_OK);
    }
    void TearDown() override {
        // The control must go before COM is shut down on this thread. The pointer is null when
        // SetUp failed early or a test has released the control itself.
        if (control_) control_->Release();
        CoUninitialize();
    }

    // Takes over the value: whatever it owns, such as the BSTR from Text, is freed here even when
    // the put is refused. The caller must not use or clear it afterwards.
    HRESULT Put(DISPID dispid, VARIANT value, EXCEPINFO* exception = nullptr) {
        Arguments arguments{{value}};
        DISPPARAMS params = arguments.Params(true);
        const HRESULT status = control_->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params,
                                                nullptr, exception, nullptr);
        for (VARIANT& v : arguments.values)
            VariantClear(&v);
        return status;
    }
    // Asks with both flags, as automation callers do when their syntax cannot tell a property from
    // a method without arguments. The caller has to clear a result that holds a string.
    VARIANT Get(DISPID dispid) {
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none{};
        EXPECT_EQ(control_->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD,
                                   &none, &result, nullptr, nullptr),
                  S_OK);
        return result;
    }
    // Looks the name up first, as a late-bound script does, and returns a failed lookup without
    // invoking anything. The arguments are a copy, so reversing them leaves the caller's list
    // alone. They are not cleared afterwards, which suits the numbers and references passed here.
    // An argumentError counts in the reversed order.
    HRESULT Call(const wchar_t* name, Arguments arguments, VARIANT* result = nullptr,
                 UINT* argumentError = nullptr) {
        DISPID dispid = DISPID_UNKNOWN;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        const HRESULT found = control_->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid);
        if (FAILED(found)) return found;
        DISPPARAMS params = arguments.Params();
        return control_->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr,
                                argumentError);
    }
    DISPID IdOf(const wchar_t* name) {
        DISPID dispid = DISPID_UNKNOWN;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        EXPECT_EQ(control_->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid), S_OK) << name;
        return dispid;
    }

    IDispatch* control_ = nullptr;
};

TEST_F(ComClient, NamesInAnyCaseAndPropertiesOfEachKind) {
    EXPECT_EQ(IdOf(L"blacklevel"), kBlackLevel);
    EXPECT_EQ(IdOf(L"BLACKLEVEL"), kBlackLevel);
    // Starts at 0, so that DISPID_UNKNOWN afterwards can only have been written by the call.
    DISPID unknown = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"NoSuchMember")};
    EXPECT_EQ(control_->GetIDsOfNames(IID_NULL, names, 1, 0, &unknown), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(unknown, DISPID_UNKNOWN);

    // The rows build on each other: a refused put must leave the 79 of the row before. 70000 is a
    // number but exceeds a SHORT's 32767, so it overflows, while "many" is no number at all and is
    // a type mismatch.
    const struct {
        VARIANT value;
        HRESULT status;
        SHORT after;
    } kPuts[] = {
        {I2(77), S_OK, 77},
        {I4(78), S_OK, 78},        // JScript's numbers
        {Text(L" 79"), S_OK, 79},  // coerced as automation coerces
        {I4(70000), DISP_E_OVERFLOW, 79},
        {Text(L"many"), DISP_E_TYPEMISMATCH, 79},
    };
    // Put frees the BSTR that a text row shares with its copy, so the table can be run through
    // only once.
    for (const auto& put : kPuts) {
        EXPECT_EQ(Put(kBlackLevel, put.value), put.status);
        VARIANT now = Get(kBlackLevel);
        EXPECT_EQ(V_VT(&now), VT_I2);
        EXPECT_EQ(V_I2(&now), put.after);
    }

    VARIANT on;
    VariantInit(&on);
    V_VT(&on) = VT_BOOL;
    // VARIANT_TRUE is -1, not 1, and the property must give back exactly that.
    V_BOOL(&on) = VARIANT_TRUE;
    EXPECT_EQ(Put(IdOf(L"ShowAboutWnd"), on), S_OK);
    VARIANT shown = Get(IdOf(L"ShowAboutWnd"));
    EXPECT_EQ(V_VT(&shown), VT_BOOL);
    EXPECT_EQ(V_BOOL(&shown), VARIANT_TRUE);

    EXPECT_EQ(Put(IdOf(L"UserID"), Text(L"Line 3")), S_OK);
    VARIANT user = Get(IdOf(L"UserID"));
    ASSERT_EQ(V_VT(&user), VT_BSTR);
    EXPECT_STREQ(V_BSTR(&user), L"Line 3");
    VariantClear(&user);
}

TEST_F(ComClient, AnInvalidValueIsTheControlsExceptionWithItsDescription) {
    // Zeroed first, so that the strings are null, which SysFreeString accepts, if the call fills
    // nothing in.
    EXCEPINFO exception{};
    // 300 fits a SHORT, so it passes the conversion that stopped 70000 and is refused by the
    // control itself, whose black level ends at 255. That is why the status is an exception and
    // not an overflow.
    EXPECT_EQ(Put(kBlackLevel, I2(300), &exception), DISP_E_EXCEPTION);
    // The code is a signed type and negative here, so it is made unsigned to compare with the
    // literal.
    EXPECT_EQ(static_cast<unsigned long>(exception.scode), 0x800A017Cul);
    EXPECT_STREQ(exception.bstrSource, L"XVekK4");
    EXPECT_GT(SysStringLen(exception.bstrDescription), 0u);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
}

TEST_F(ComClient, OutParametersByTypeAndByVariant) {
    // Both start at -1, outside the expected limits, so the 0 in low proves that it was written.
    SHORT low = -1;
    SHORT high = -1;
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(L"GetMinMaxBlackLevel", {{RefI2(&low), RefI2(&high)}}, &result), S_OK);
    // The method's own result travels in this VARIANT, apart from the HRESULT, which only says
    // that the call was carried out.
    EXPECT_EQ(V_I2(&result), 0);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);

    // A script host's variables: VARIANTs by reference, empty before the call.
    VARIANT scriptLow;
    VARIANT scriptHigh;
    VariantInit(&scriptLow);
    VariantInit(&scriptHigh);
    EXPECT_EQ(Call(L"GetMinMaxWhiteClip", {{RefVariant(&scriptLow), RefVariant(&scriptHigh)}}),
              S_OK);
    // The variable was empty, so the control has to set its type as well as its value.
    EXPECT_EQ(V_VT(&scriptHigh), VT_I2);
    EXPECT_GT(V_I2(&scriptHigh), V_I2(&scriptLow));

    // An out-parameter of another type is refused, naming it (rgvarg's order).
    LONG wide = 0;
    VARIANT wrong;
    VariantInit(&wrong);
    V_VT(&wrong) = VT_BYREF | VT_I4;
    V_I4REF(&wrong) = &wide;
    // Starts at 99 to show that the call writes it. The wrong argument is the caller's second and
    // last, so in the reversed list its index is 0.
    UINT argumentError = 99;
    EXPECT_EQ(Call(L"GetMinMaxBlackLevel", {{RefI2(&low), wrong}}, nullptr, &argumentError),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argumentError, 0u);
}

TEST_F(ComClient, TypeInformationFromTheEmbeddedLibrary) {
    ITypeInfo* info = nullptr;
    ASSERT_EQ(control_->GetTypeInfo(0, 0, &info), S_OK);
    BSTR name = nullptr;
    // MEMBERID_NIL asks for the name of the interface itself instead of one of its members.
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_STREQ(name, L"_DXVekK4");
    SysFreeString(name);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->cVars, 28);
    EXPECT_EQ(attributes->cFuncs, 36);
    // The Boolean and text properties keep their automation types.
    std::vector<VARTYPE> types;
    for (UINT i = 0; i < attributes->cVars; ++i) {
        VARDESC* variable = nullptr;
        ASSERT_EQ(info->GetVarDesc(i, &variable), S_OK);
        // The types are collected in the library's order of variables, so the comparison below
        // also needs member 4 to come before member 6.
        if (variable->memid == 4 || variable->memid == 6)
            types.push_back(variable->elemdescVar.tdesc.vt);
        // Each description belongs to the type information and must go back to it before that is
        // released; the same holds for the attributes.
        info->ReleaseVarDesc(variable);
    }
    EXPECT_EQ(types, (std::vector<VARTYPE>{VT_BOOL, VT_BSTR}));
    info->ReleaseTypeAttr(attributes);
    // The library: U.S. English, version 1.0, a control library.
    ITypeLib* library = nullptr;
    UINT index = 0;
    ASSERT_EQ(info->GetContainingTypeLib(&library, &index), S_OK);
    TLIBATTR* libraryAttributes = nullptr;
    ASSERT_EQ(library->GetLibAttr(&libraryAttributes), S_OK);
    EXPECT_EQ(libraryAttributes->lcid, 0x409u);
    EXPECT_EQ(libraryAttributes->wMajorVerNum, 1);
    EXPECT_EQ(libraryAttributes->wMinorVerNum, 0);
    EXPECT_TRUE(libraryAttributes->wLibFlags & LIBFLAG_FCONTROL);
    library->ReleaseTLibAttr(libraryAttributes);
    library->Release();
    info->Release();

    IProvideClassInfo2* classInfo = nullptr;
    ASSERT_EQ(
        control_->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&classInfo)),
        S_OK);
    GUID source{};
    // A host asks this to learn which interface its sink must implement, so it has to be the one
    // that CountingSink answers to.
    EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_TRUE(IsEqualGUID(source, kEvents));
    classInfo->Release();
}

// The version resource: self-registering, 1.0.1.3, and the module's texts.
TEST(ServerModule, VersionResourceMarksItSelfRegistering) {
    const std::wstring path = ModulePath();
    DWORD ignored = 0;
    // The size is 0 when the file has no version resource, which leaves the block empty and ends
    // the test at the next line.
    std::vector<BYTE> block(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(
        GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    // The value found lies inside block, and the return copies it into a string of its own. A
    // missing entry reads as "(none)", so it cannot pass for one that is there.
    const auto text = [&](const wchar_t* name) -> std::wstring {
        void* value = nullptr;
        UINT length = 0;
        // The key names the language and code page of the texts: 0409 is U.S. English and 04B0, or
        // 1200, is Unicode.
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueW(block.data(), key.c_str(), &value, &length)) return L"(none)";
        return static_cast<const wchar_t*>(value);
    };
    EXPECT_EQ(text(L"FileVersion"), L"1.0.1.3");
    EXPECT_EQ(text(L"ProductVersion"), L"1.0.1.3");
    EXPECT_EQ(text(L"FileDescription"), L"XVekCam ActiveX Control Module");
    EXPECT_EQ(text(L"ProductName"), L"XVekK4 ActiveX Control Module");
    EXPECT_EQ(text(L"OLESelfRegister"), L"");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00010003u);
}

TEST_F(ComClient, EventsReachAnAdvisedSinkUntilItIsUnadvised) {
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(control_->QueryInterface(IID_IConnectionPointContainer,
                                       reinterpret_cast<void**>(&container)),
              S_OK);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(container->FindConnectionPoint(kEvents, &point), S_OK);
    // The connection point holds its own reference, so the container is no longer needed.
    container->Release();
    CountingSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);

    EXPECT_EQ(Put(kBlackLevel, I2(5)), S_OK);
    // Exactly one event: a single put must not report its change twice.
    EXPECT_EQ(sink.events, std::vector<DISPID>{kBlackLevelChanged});
    // The stock Error event of an invalid index, its message box cancelled by the sink.
    BSTR text = nullptr;
    VARIANT out;
    VariantInit(&out);
    V_VT(&out) = VT_BYREF | VT_BSTR;
    V_BSTRREF(&out) = &text;
    VARIANT result;
    VariantInit(&result);
    // The call itself succeeds; the invalid index shows in the method's result, which is not 0,
    // and in the Error event. The sink keeps that event apart, so sink.events still has one entry.
    EXPECT_EQ(Call(L"GetValidShutterSpeed", {{I2(99), out}}, &result), S_OK);
    EXPECT_NE(V_I2(&result), 0);
    EXPECT_EQ(sink.errorNumbers.size(), 1u);

    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    // The cookie is spent after the first Unadvise, so using it again must be refused and not
    // release the sink twice.
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(Put(kBlackLevel, I2(6)), S_OK);
    EXPECT_EQ(sink.events.size(), 1u) << "no events after Unadvise";
    point->Release();
    // Only the test's own reference is left, so the sink can leave the stack without the control
    // still pointing to it.
    EXPECT_EQ(sink.references, 1u) << "the control released the sink";
}

TEST_F(ComClient, ACallFromAnotherThreadIsRefused) {
    // Starts as S_OK, so the refusal can only come from the thread's call. The join makes it safe
    // to read.
    HRESULT status = S_OK;
    std::thread other([&] {
        DISPPARAMS none{};
        VARIANT result;
        VariantInit(&result);
        // The bare pointer is used without marshaling, so no proxy stands between: the control has
        // to notice the foreign thread by itself.
        status = control_->Invoke(kBlackLevel, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result,
                                  nullptr, nullptr);
    });
    other.join();
    EXPECT_EQ(status, RPC_E_WRONG_THREAD);
}

TEST_F(ComClient, TheModuleUnloadsOnlyWithoutObjectsAndLocks) {
    using CanUnload = HRESULT(STDAPICALLTYPE*)();
    const auto canUnloadNow = Entry<CanUnload>("DllCanUnloadNow");
    IClassFactory* factory = nullptr;
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(kProgId, &clsid), S_OK);
    ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    // The export is asked directly, so nothing is unloaded in this test whatever the answer.
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "the fixture's control lives";
    // An unbalanced unlock never lets the module go while an object lives.
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    control_->Release();
    // Keeps TearDown from releasing the control a second time.
    control_ = nullptr;
    // The factory is still held here, so a reference to it does not count as a living object; only
    // LockServer makes it hold the module.
    EXPECT_EQ(canUnloadNow(), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    // One lock is enough, which shows that the unbalanced unlock above did not leave the count at
    // -1: the lock would then have brought it only to 0.
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(canUnloadNow(), S_OK);
    factory->Release();
}

}  // namespace
