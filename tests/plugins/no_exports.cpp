// A DLL that is no plug-in: its only export is a routine, and it has no ImportTable or Linkage.
extern "C" __attribute__((dllexport)) int __attribute__((stdcall)) dll_entry(void*, unsigned, void*) { return 1; }
