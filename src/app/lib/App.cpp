namespace tarvok::app {}
