// Platform stand-ins live here.
namespace tarvok::platform {}
