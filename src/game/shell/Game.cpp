namespace tarvok::game {}
